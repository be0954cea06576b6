#pragma once

#include "model/archivecontroller.h"
#include "model/modeltypes.h"
#include "package/databasefile.h"
#include "package/documenterror.h"
#include "platform/filewrapper/filewrapper.h"
#include "platform/keyed/keyedvalue.h"
#include "values/dateformatters.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

class DocumentUi;

// The archive controller: one per open archive. It owns the object tree, the settings, the
// in-memory image of the package and the open marker, reads and writes the package, tracks
// changes and takes the archive from opening to closing. Everything here runs on the main thread.
class Document final : public QObject, public ArchiveController
{
    Q_OBJECT

public:
    // The kinds of change that updateChangeCount() tells apart.
    enum ChangeKind : int {
        ChangeDone = 0,
        ChangeUndone = 1,
        ChangeCleared = 2,
        ChangeReadOtherContents = 3,
        ChangeAutosaved = 4,
        ChangeRedone = 5,
    };

    // The saved selection of a table that had none.
    static constexpr qint64 notFoundIndex = std::numeric_limits<qint64>::max();

    explicit Document(QObject *parent = nullptr);
    ~Document() override;

    // ArchiveController
    void valuesChanged() override;
    QString packagePath() const override { return m_fileURL; }
    QString sealSalt() const override { return m_string; }
    std::shared_ptr<VelloraPreferences> preferences() const override { return m_preferences; }

    // The window and application services; set before reading so that the open check can ask.
    void setUi(DocumentUi *ui) { m_ui = ui; }
    DocumentUi *ui() const { return m_ui; }

    // For inspecting an archive without holding it: set before reading, it skips the open check
    // (the stored marker stays as it is), starts no periodic save and refuses every save.
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }

    // Reads the package at `path`; false with the texts to show when it is refused.
    [[nodiscard]] bool readFromURL(const QString &path, const QString &typeName, DocumentError *error);
    [[nodiscard]] bool readFromFileWrapper(const vellora::FileWrapper::Pointer &package,
                                           const QString &typeName, DocumentError *error);

    // The package tree to be written by a save.
    [[nodiscard]] vellora::FileWrapper::Pointer fileWrapperOfType(const QString &typeName,
                                                                  QString *errorString);
    // Writes the package to `path` and runs the save completion. A failure is logged and
    // returned; the archive in memory and the edited mark stay as they were.
    [[nodiscard]] bool saveToURL(const QString &path, QString *errorString);
    // The save command: to the archive's own location, or where the user chooses for a new one.
    [[nodiscard]] bool saveDocument(QString *errorString);

    void deleteFiles();
    // Leaves out of the package image the record folders that no record refers to, so that the
    // save removes them from disk.
    void dropUnreferencedFolders();
    void checkForFilesWrapper();
    void checkForFilesWrappers() { checkForFilesWrapper(); }

    // Window set-up: seal salt, initial data for a new archive, parent links, periodic save.
    void windowControllerDidLoadNib(DocumentUi *ui);
    void createInitialData();
    void setParents();

    void updateChangeCount(int kind);

    void saveSelectionIndexes();
    void setSelectionIndex();

    // The close procedure: clears the open marker and saves, 0.36 s after the request; then
    // `proceed` learns whether the window may close (not when the save failed, whose reason it
    // is given). A close that does not go through leaves the marker and the settings as they were.
    void shouldCloseWindowController(std::function<void(bool saved, const QString &error)> proceed);
    // Asks the application to quit 0.35 s from now. The request belongs to the application, not
    // to this archive: it goes through even when the archive and its window are gone by then.
    void delayedQuit();
    // Saves the archive as one that is no longer open here, as quitting does: the open marker is
    // cleared for the save. When the save fails the archive stays open, so the marker is restored.
    [[nodiscard]] bool saveReleasingOpenMarker(QString *errorString);

    QString displayName() const { return {}; }
    QString defaultDraftName() const;

    VelloraGroupList allGroups() const;
    VelloraDocumentList allDocuments() const;
    // One {"fileKind": kind} per distinct kind present among the records.
    QList<QVariantMap> allFileKinds() const;
    std::shared_ptr<VelloraDocument> itemForID(const QString &identifier) const;

    // Dates in audit entries and footers: short date and short time; the log cover: medium date.
    static DateTextFormatter shortDateFormatter();
    static DateTextFormatter mediumDateFormatter();

    // Whether the menu command with this action name is enabled now.
    bool validateUserInterfaceItem(QStringView command) const;

    std::shared_ptr<VelloraContainer> container() const { return m_container; }
    vellora::keyed::Value indexDictionary() const { return m_indexDictionary; }
    bool isInitialDataCreated() const { return m_isInitialDataCreated; }
    bool isDataLoaded() const { return m_isDataLoaded; }
    bool isDirty() const { return m_isDirty; }
    bool isMainViewLoaded() const { return m_isMainViewLoaded; }
    void setMainViewLoaded(bool loaded) { m_isMainViewLoaded = loaded; }
    std::optional<QString> host() const { return m_host; }
    bool isAlreadyOpen() const { return m_isAlreadyOpen; }
    QString companyString() const { return m_companyString; }
    // md5String of the sealed "companyData" bytes as read, which is all the seal check needs of
    // them (saltedMd5StringFromDigest); the bytes themselves are not kept.
    QString clientDataDigest() const { return m_clientDataDigest; }
    // Whether the sealed bytes matched their seal when the archive was read.
    bool sealMatchedAtOpening() const { return m_sealMatchedAtOpening; }
    // The openings that found the seal broken, as stored with the archive plus the one of this
    // opening (which reaches the disk with the next save).
    QList<SealMismatch> sealMismatches() const { return m_sealMismatches; }
    // The database file as last read or saved (not one built by a save that failed); what a
    // verification examines.
    vellora::FileWrapper::Pointer storedDatabase() const { return m_storedDatabase; }
    QString integrityString() const { return m_integrityString; }
    void setIntegrityString(const QString &text) { m_integrityString = text; }
    QStringList &deleteIDSArray() { return m_deleteIDSArray; }
    vellora::FileWrapper::Pointer documentFileWrapper() const { return m_documentFileWrapper; }
    vellora::FileWrapper::Pointer filesFileWrapper() const { return m_filesFileWrapper; }
    QString wrapperURL() const { return m_wrapperURL; }

Q_SIGNALS:
    // The update check is due (9 s after the window set-up).
    void updateCheckDue();
    void dirtyChanged(bool dirty);

private:
    bool openCheck(const std::optional<QString> &storedHost, bool storedOpen, DocumentError *error,
                   bool *markChanged);
    void reportSealMismatch();
    void setDirty(bool dirty);

    DocumentUi *m_ui = nullptr;
    bool m_hasWindowController = false;
    bool m_readOnly = false;

    std::shared_ptr<VelloraContainer> m_container;
    std::shared_ptr<VelloraPreferences> m_preferences;
    vellora::keyed::Value m_indexDictionary;
    bool m_isInitialDataCreated = false;
    bool m_isDataLoaded = false;
    bool m_isDirty = false;
    bool m_isMainViewLoaded = false;
    std::optional<QString> m_host;
    bool m_isAlreadyOpen = false;
    QString m_string;
    QString m_companyString;
    QString m_clientDataDigest;
    bool m_sealMatchedAtOpening = true;
    QList<SealMismatch> m_sealMismatches;
    QString m_integrityString;

    vellora::FileWrapper::Pointer m_documentFileWrapper;
    vellora::FileWrapper::Pointer m_filesFileWrapper;
    vellora::FileWrapper::Pointer m_storedDatabase;
    QStringList m_deleteIDSArray;
    // Folders of "Files" that no record referred to when the archive was read: left over from
    // imports and removals that were cut short.
    QStringList m_unreferencedFolders;
    QString m_fileURL;
    QString m_wrapperURL;
    QTimer m_autosaveTimer;
};
