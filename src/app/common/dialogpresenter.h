#pragma once

#include "package/documentui.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QAbstractButton;
class QMessageBox;
class QWidget;

// Every alert and file panel of the windows goes through here, so that tests can answer them
// without a dialog on screen. The default shows Qt's own dialogs, window-modal on `parent` (or
// application-modal without one), and waits for the answer.
class DialogPresenter
{
public:
    enum class FileMode { OpenFile, OpenFiles, OpenFolder, OpenArchive, Save, SaveArchive };

    struct FileRequest
    {
        FileMode mode = FileMode::OpenFile;
        QString title;
        QString proposedName;
        // Without the dot ("pdf"); empty for any.
        QString fileType;
    };

    virtual ~DialogPresenter() = default;

    // Answers 1000 for the first button, 1001 for the second, …
    int showAlert(QWidget *parent, const AlertRequest &alert);
    // The chosen paths; empty when cancelled.
    QStringList showFilePanel(QWidget *parent, const FileRequest &request);

    // Whether an alert or panel is waiting for its answer. A window must outlive the dialogs it
    // waits on: the code that asked goes on with it afterwards.
    static bool isShowingDialog();

    static DialogPresenter &instance();
    // Replaces the presenter (tests); nullptr restores Qt's dialogs.
    static void setInstance(DialogPresenter *presenter);

protected:
    virtual int runAlert(QWidget *parent, const AlertRequest &alert) = 0;
    virtual QStringList chooseFiles(QWidget *parent, const FileRequest &request) = 0;
};

// The message box of an alert as the presenter shows it; its buttons in the alert's order.
std::unique_ptr<QMessageBox> makeAlertBox(QWidget *parent, const AlertRequest &alert);
QList<QAbstractButton *> alertButtons(const QMessageBox &box);
