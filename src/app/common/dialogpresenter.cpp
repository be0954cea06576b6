/*
 * Routes every alert and file panel through a replaceable presenter. The non-virtual show calls
 * count the open dialogs around the virtual runAlert and chooseFiles, and instance() hands out
 * either a test replacement or the built-in Qt presenter. That presenter builds its message box
 * with makeAlertBox, which tags each button with its position, and reads the answer back through
 * alertButtons instead of Qt's standard button codes. The file panel maps each FileMode onto a
 * non-native QFileDialog.
 */
#include "app/common/dialogpresenter.h"

#include "localize/localizedstring.h"
#include "package/packageformat.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

class QtDialogPresenter final : public DialogPresenter
{
protected:
    int runAlert(QWidget *parent, const AlertRequest &alert) override
    {
        const std::unique_ptr<QMessageBox> box = makeAlertBox(parent, alert);
        box->exec();
        // indexOf gives -1 when the clicked button is not among the tagged ones, and that is
        // answered as the first button. Clicking the third button answers AlertFirstButtonReturn +
        // 2.
        const qsizetype index = alertButtons(*box).indexOf(box->clickedButton());
        return AlertFirstButtonReturn + int(std::max<qsizetype>(index, 0));
    }

    QStringList chooseFiles(QWidget *parent, const FileRequest &request) override
    {
        QFileDialog dialog(parent, request.title);
        dialog.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
        // Qt's own dialog, so that an archive package can be chosen as a whole (below).
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        // Set only when the user enters a folder with the package extension; it then replaces the
        // dialog's own selection.
        QString enteredPackage;
        const QString archives = u"Vellora (*.%1)"_s.arg(packageformat::extension);
        switch (request.mode) {
        case FileMode::OpenFile:
            dialog.setFileMode(QFileDialog::ExistingFile);
            break;
        case FileMode::OpenFiles:
            dialog.setFileMode(QFileDialog::ExistingFiles);
            break;
        case FileMode::OpenFolder:
            dialog.setFileMode(QFileDialog::Directory);
            dialog.setOption(QFileDialog::ShowDirsOnly);
            break;
        case FileMode::OpenArchive:
            // A package is a folder: it is chosen as a whole, not entered.
            dialog.setFileMode(QFileDialog::Directory);
            dialog.setNameFilter(archives);
            // Entering a folder whose suffix is the package extension accepts the dialog at once
            // with that folder instead of listing its contents. The lambda captures locals by
            // reference and runs only while exec() runs inside this function.
            QObject::connect(&dialog, &QFileDialog::directoryEntered, &dialog, [&](const QString &folder) {
                if (QFileInfo(folder).suffix() == packageformat::extension) {
                    enteredPackage = folder;
                    static_cast<QDialog &>(dialog).done(QDialog::Accepted);
                }
            });
            break;
        case FileMode::Save:
        case FileMode::SaveArchive:
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setFileMode(QFileDialog::AnyFile);
            if (!request.fileType.isEmpty()) {
                dialog.setDefaultSuffix(request.fileType);
                dialog.setNameFilter(u"*.%1"_s.arg(request.fileType));
            }
            // A SaveArchive request overrides any fileType with the package extension and the
            // archive filter.
            if (request.mode == FileMode::SaveArchive) {
                dialog.setDefaultSuffix(packageformat::extension);
                dialog.setNameFilter(archives);
            }
            dialog.selectFile(request.proposedName);
            break;
        }
        if (dialog.exec() != QDialog::Accepted)
            return {};
        if (!enteredPackage.isEmpty())
            return {enteredPackage};
        return dialog.selectedFiles();
    }
};

// A presenter set by setInstance, not owned here; nullptr means the built-in Qt presenter.
DialogPresenter *replacement = nullptr;
// Shared by every presenter, replacements included, because the counting happens in the
// non-virtual show calls.
int showingDepth = 0;

} // namespace

int DialogPresenter::showAlert(QWidget *parent, const AlertRequest &alert)
{
    // The count goes up for the whole wait, so a dialog opened from inside that wait nests and
    // raises the depth to 2.
    ++showingDepth;
    const int answer = runAlert(parent, alert);
    --showingDepth;
    return answer;
}

QStringList DialogPresenter::showFilePanel(QWidget *parent, const FileRequest &request)
{
    ++showingDepth;
    const QStringList chosen = chooseFiles(parent, request);
    --showingDepth;
    return chosen;
}

bool DialogPresenter::isShowingDialog()
{
    return showingDepth > 0;
}

std::unique_ptr<QMessageBox> makeAlertBox(QWidget *parent, const AlertRequest &alert)
{
    auto box = std::make_unique<QMessageBox>(parent);
    box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    box->setIcon(alert.style == AlertRequest::Style::Critical ? QMessageBox::Critical : QMessageBox::Warning);
    box->setWindowTitle(alert.title);
    // The title serves as both the window title and the box's main text; the alert's text becomes
    // the informative text.
    box->setText(alert.title);
    box->setInformativeText(alert.text);
    QList<QAbstractButton *> buttons;
    QAbstractButton *escape = nullptr;
    // Cancel is recognised only by comparing the button text with the localized "Cancel". A
    // differently worded cancel button gets the accept role and is not the escape button.
    const QString cancel = localizedString(u"Cancel"_s);
    for (qsizetype i = 0; i < alert.buttons.size(); ++i) {
        // Roles only place the buttons; the answer is the button's position.
        const bool isCancel = alert.buttons.at(i) == cancel;
        QAbstractButton *button =
            box->addButton(alert.buttons.at(i), isCancel ? QMessageBox::RejectRole : QMessageBox::AcceptRole);
        // The position is stored on the button itself because QMessageBox arranges buttons by
        // role; alertButtons reads it back.
        button->setProperty("alertIndex", int(i));
        buttons.append(button);
        if (isCancel)
            escape = button;
    }
    // An alert without buttons still gets OK at position 0, so the box can be answered.
    if (buttons.isEmpty()) {
        QAbstractButton *ok = box->addButton(QMessageBox::Ok);
        ok->setProperty("alertIndex", 0);
        buttons.append(ok);
    }
    // qobject_cast gives null if the first button is not a push button, and no default button is
    // then set.
    box->setDefaultButton(qobject_cast<QPushButton *>(buttons.first()));
    // Escape cancels where the alert offers Cancel; elsewhere it takes the first, safe answer
    // (never "Continue…" over an archive held open on another computer).
    box->setEscapeButton(escape ? escape : buttons.first());
    return box;
}

QList<QAbstractButton *> alertButtons(const QMessageBox &box)
{
    // Sized to the box's button count; a button with an out-of-range index is left out, and its
    // slot stays null.
    QList<QAbstractButton *> ordered(box.buttons().size());
    for (QAbstractButton *button : box.buttons()) {
        const int index = button->property("alertIndex").toInt();
        if (index >= 0 && index < ordered.size())
            ordered[index] = button;
    }
    return ordered;
}

DialogPresenter &DialogPresenter::instance()
{
    // Built on first use and kept for the rest of the program.
    static QtDialogPresenter qtPresenter;
    return replacement ? *replacement : qtPresenter;
}

void DialogPresenter::setInstance(DialogPresenter *presenter)
{
    replacement = presenter;
}
