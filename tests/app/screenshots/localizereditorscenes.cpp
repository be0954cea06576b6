/*
 * Takes screenshots of the localisation editor in two windows built one after the other. The first
 * searches for a word, selects the first row and is shot before and after its translation is
 * replaced by text without the placeholder. The second is opened after an empty file is written at
 * the user's dictionary path, shows the test-and-export tab, and serves as the parent for three
 * alerts shot directly from built requests; the file is removed at the end.
 */
#include "app/localizationeditor/localizationeditorwindow.h"
#include "localize/dictionaryfile.h"
#include "localize/localizedstring.h"
#include "platform/system/desktopservices.h"
#include "scenes.h"
#include "shooter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace {

// Refuses every URL, so nothing the editor tries to open leaves the test.
class NoDesktop final : public DesktopServices
{
public:
    bool openUrl(const QUrl &) override { return false; }
};

void select(LocalizationEditorWindow &window, const QString &search)
{
    window.findChild<QLineEdit *>(u"searchField"_s)->setText(search);
    auto *table = window.findChild<QTableView *>(u"wordsTableView"_s);
    // Row 0, column 0 of the table is its first row, which the test takes to be the searched word.
    table->setCurrentIndex(table->model()->index(0, 0));
}

} // namespace

void shootLocalizationEditor(Shooter &shooter, ArchiveWindow &, Document &)
{
    NoDesktop desktop;
    {
        // Not closed, so nothing it shows is saved into the user's own dictionary.
        LocalizationEditorWindow window(desktop);
        window.show();
        select(window, u"Linguet"_s);
        // Lets the window lay out and repaint before the shot is taken.
        QCoreApplication::processEvents();
        shooter.shoot(&window, u"localizer-translate"_s);

        // A translation that lost its placeholder shows the warning.
        window.findChild<QPlainTextEdit *>(u"localizationTextView"_s)->setPlainText(u"Linguet"_s);
        QCoreApplication::processEvents();
        shooter.shoot(&window, u"localizer-placeholder-warning"_s);
    }

    // The second tab, with the note about an own dictionary that cannot be used.
    const QString own = dictionaryfile::userFilePath();
    // Creates the file's parent directory: everything before the last "/".
    QDir().mkpath(own.section(u'/', 0, -2));
    // Opening for writing creates an empty file, or empties an existing one; the temporary QFile
    // closes it at the end of the statement.
    QFile(own).open(QIODevice::WriteOnly);
    {
        LocalizationEditorWindow window(desktop);
        window.show();
        window.findChild<QTabWidget *>(u"tabView"_s)
            ->setCurrentIndex(LocalizationEditorWindow::TestAndExportTab);
        QCoreApplication::processEvents();
        shooter.shoot(&window, u"localizer-test-and-export"_s);

        // The alerts are built and shot here rather than brought about by a failing save or
        // export.
        shooter.shootAlert(
            &window,
            translatedAlert(
                AlertRequest::Style::Critical, u"Error!"_s,
                localizedString(u"Could not save localization. Please contact the Halvyn support."_s),
                {u"OK"_s}),
            u"alert-localizer-save-failed"_s);
        shooter.shootAlert(&window,
                           translatedAlert(AlertRequest::Style::Warning, u"You Rock!"_s,
                                           localizedString(u"LOCALIZER_EXPORT_SUCCESS_INFO"_s), {u"OK"_s}),
                           u"alert-localizer-exported"_s);
        shooter.shootAlert(
            &window,
            translatedAlert(
                AlertRequest::Style::Critical, u"Error!"_s,
                localizedString(u"Could not export localization. Please contact the Halvyn support."_s),
                {u"OK"_s}),
            u"alert-localizer-export-failed"_s);
    }
    // Removes the empty dictionary file so it does not outlast the scene.
    QFile::remove(own);
}
