#pragma once

#include "model/storeddatacopy.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <memory>

class MainViewUi;

// What the preview panel shows for the selected record.
struct PreviewItem
{
    enum class State {
        // No record is selected.
        None,
        // The plain copy is being written.
        Preparing,
        // The plain copy is at `path`.
        Ready,
        // No copy could be made: the stored file is missing, unreadable or altered.
        Unavailable,
    };
    State state = State::None;
    QString path;
    // The record's file name, for the panel's title while there is no copy to show.
    QString fileName;
    // Why there is no copy, for the log.
    QString reason;
};

// What the preview panel's logic needs of the window. The window implements it; tests fake it.
class PreviewPanelUi
{
public:
    virtual ~PreviewPanelUi() = default;
    virtual bool isPreviewPanelShown() const = 0;
    // Shows the panel and makes it the key window.
    virtual void showPreviewPanel() = 0;
    virtual void hidePreviewPanel() = 0;
    virtual void focusDocumentsList() = 0;
    virtual void showPreviewItem(const PreviewItem &item) = 0;
};

// The archive window's preview panel: toggled from the menu, the toolbar or the space bar, it
// shows the selected record from the plain copy that the record writes for previews. The copy
// is written on a worker, so that a large file does not stop the window, and once per record:
// a reload for the record whose copy is still in place reuses it.
class PreviewPanelControl final : public QObject
{
    Q_OBJECT

public:
    PreviewPanelControl(MainViewUi &mainViewUi, PreviewPanelUi &panelUi, QObject *parent = nullptr);
    // Waits for a copy being written.
    ~PreviewPanelControl() override;

    // The menu and toolbar command: a beep without a selected record; otherwise the documents
    // list takes the focus and the panel is toggled.
    void generateQuickLook();
    // The space bar in the documents list: toggles the panel when a record is selected.
    void didPressSpacebarForTableView();
    // Hides a shown panel; shows, makes key and reloads a hidden one.
    void generateQuickLookForDocument();
    // The panel shows the selected record afresh.
    void reloadData();
    // 1 with a selected record, else 0.
    int numberOfPreviewItems() const;

private:
    // Identifies what a copy holds: the same record's same bytes at the same place.
    struct CopyKey
    {
        QString packagePath;
        QString uniqueID;
        QString fingerprint;
        QString path;
        bool operator==(const CopyKey &) const = default;
    };
    struct WrittenCopy
    {
        CopyKey key;
        qint64 size = -1;
        QDateTime modified;
    };
    static CopyKey keyOf(const PlainCopyJob &job);
    bool isCopyInPlace(const CopyKey &key) const;
    // What is shown now needs no copy: a copy on its way is no longer waited for.
    void supersedePendingCopy();
    void copyWritten(quint64 request, const CopyKey &key, bool written, const QString &reason);

    MainViewUi &m_mainViewUi;
    PreviewPanelUi &m_panelUi;
    QThreadPool m_pool;
    // The latest request; a queued copy for an earlier one is skipped. The pending request is
    // the copy being waited for, 0 when none is.
    std::shared_ptr<std::atomic<quint64>> m_latestRequest = std::make_shared<std::atomic<quint64>>(0);
    quint64 m_pendingRequest = 0;
    CopyKey m_pendingKey;
    QString m_pendingFileName;
    // The copies written in this session, by path: a record shown again finds its copy there
    // unless another record of the same name has replaced it.
    QHash<QString, WrittenCopy> m_written;
};
