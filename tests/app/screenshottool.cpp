// Writes PNG pictures of the application's windows, menus and alerts for review by eye. The
// language, the scale and the palette come from the caller (scripts/screenshots.sh).
//
//   vellora_screenshots FOLDER SUFFIX [--dark]
#include "app/application/velloraapplication.h"
#include "app/archivewindow/archivewindow.h"
#include "app/archivewindow/welcomeview.h"
#include "app/common/dialogpresenter.h"
#include "localize/localizedstring.h"
#include "package/document.h"
#include "shell/applicationcontroller.h"
#include "shell/unsavedchanges.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPalette>
#include <QStyleFactory>
#include <QTimer>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Colours for the dark run. Enabled and disabled text are set separately, so disabled controls
// stay dimmer than enabled ones.
QPalette darkPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    palette.setColor(QPalette::WindowText, QColor(0xe6, 0xe6, 0xe6));
    palette.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    palette.setColor(QPalette::AlternateBase, QColor(0x26, 0x26, 0x26));
    palette.setColor(QPalette::Text, QColor(0xe6, 0xe6, 0xe6));
    palette.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    palette.setColor(QPalette::ButtonText, QColor(0xe6, 0xe6, 0xe6));
    palette.setColor(QPalette::Highlight, QColor(0x3d, 0x7a, 0xd6));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::PlaceholderText, QColor(0x9a, 0x9a, 0x9a));
    palette.setColor(QPalette::ToolTipBase, QColor(0x35, 0x35, 0x35));
    palette.setColor(QPalette::ToolTipText, QColor(0xe6, 0xe6, 0xe6));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    // Fusion draws disabled text with a shadow in this colour: a light one smears on dark.
    palette.setColor(QPalette::Disabled, QPalette::Light, QColor(0x2b, 0x2b, 0x2b));
    return palette;
}

// Writes each picture as FOLDER/NAME-SUFFIX.png. A failed write is reported on standard error and
// remembered, and the run goes on with the next picture.
class Shooter
{
public:
    Shooter(QString folder, QString suffix) : m_folder(std::move(folder)), m_suffix(std::move(suffix)) {}

    void shoot(QWidget *widget, const QString &name)
    {
        // For example, folder "out", name "menu-file" and suffix "de" give "out/menu-file-de.png".
        const QString path = u"%1/%2-%3.png"_s.arg(m_folder, name, m_suffix);
        if (!widget->grab().save(path)) {
            std::fprintf(stderr, "could not write %s\n", qUtf8Printable(path));
            m_failed = true;
        }
    }

    // Shows the message box without entering a modal loop and processes events once so it is laid
    // out, then grabs it. The box is deleted when the function returns.
    void shootAlert(QWidget *parent, const AlertRequest &alert, const QString &name)
    {
        const std::unique_ptr<QMessageBox> box = makeAlertBox(parent, alert);
        box->show();
        QCoreApplication::processEvents();
        shoot(box.get(), name);
    }

    bool failed() const { return m_failed; }

private:
    QString m_folder;
    QString m_suffix;
    bool m_failed = false;
};

// Localizes the title and each button name. The text is used as given, so callers localize its
// parts themselves.
AlertRequest alert(AlertRequest::Style style, const QString &title, const QString &text,
                   const QStringList &buttons)
{
    QStringList translated;
    for (const QString &button : buttons)
        translated.append(localizedString(button));
    return {style, localizedString(title), text, translated};
}

} // namespace

// Exits with 2 on a usage error, with 1 if no document or window exists or any picture failed to
// save, and with 0 otherwise. The lambdas capture main's locals by reference, which holds because
// every one of them runs inside app.exec().
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(u"Halvyn"_s);
    QCoreApplication::setApplicationName(u"Vellora"_s);
    const QStringList arguments = QCoreApplication::arguments();
    // The argument list includes the program name, so a folder and a suffix make three entries.
    if (arguments.size() < 3) {
        std::fputs("usage: vellora_screenshots FOLDER SUFFIX [--dark]\n", stderr);
        return 2;
    }
    // The style and the optional dark palette are set before the application object creates any
    // window.
    QApplication::setStyle(QStyleFactory::create(u"Fusion"_s));
    if (arguments.contains(u"--dark"_s))
        QApplication::setPalette(darkPalette());
    VelloraApplication application;
    QApplication::setWindowIcon(QIcon(u":/icons/app/vellora.svg"_s));
    Shooter shooter(arguments.at(1), arguments.at(2));

    Document *document = application.controller().newDocument();
    ArchiveWindow *window = application.windows().value(0);
    // The scenes need both the new document and the first window. Without them, nothing is shot.
    if (!document || !window)
        return 1;

    // The welcome view stays at least 1.12 s after it appears 0.7 s into the start.
    QTimer::singleShot(1500, &app, [&] {
        // The welcome picture is taken only if the welcome view still exists when the timer fires.
        if (window->findChild<WelcomeView *>())
            shooter.shoot(window, u"welcome"_s);
    });
    // Every later picture waits for the main view to load, plus a further 500 ms, and the run then
    // ends by quitting the event loop.
    QObject::connect(window, &ArchiveWindow::mainViewLoaded, &app, [&] {
        QTimer::singleShot(500, &app, [&] {
            shooter.shoot(window, u"mainview-empty"_s);
            // Updates the actions before each popup so the menu's enabled states match the
            // document. Each menu is drawn at the window's top-left corner before it is grabbed.
            for (QMenu *menu : window->menuBar()->findChildren<QMenu *>(Qt::FindDirectChildrenOnly)) {
                window->updateActions();
                menu->popup(window->mapToGlobal(QPoint(0, 0)));
                QCoreApplication::processEvents();
                shooter.shoot(menu, u"menu-"_s + menu->objectName());
                menu->hide();
            }
            shooter.shootAlert(window,
                               alert(AlertRequest::Style::Critical, u"Warning!"_s,
                                     localizedString(u"DOCUMENT_OPEN_CHECK_ALERT_PART_1"_s) +
                                         u"\"buero-pc (Erika Mustermann)\"\n\n"_s +
                                         localizedString(u"DOCUMENT_OPEN_CHECK_ALERT_PART_2"_s),
                                     {u"Quit_App"_s, u"Continue\u2026"_s}),
                               u"alert-open-check"_s);
            // The unsaved-changes alert is built from the document, so the document is marked as
            // changed before that alert is made.
            document->updateChangeCount(Document::ChangeDone);
            shooter.shootAlert(window, unsavedChangesAlert(*document), u"alert-save-new-archive"_s);
            shooter.shootAlert(
                window,
                alert(AlertRequest::Style::Critical, u"Error!"_s,
                      localizedString(u"QUIT_SAVE_FAILED_ALERT"_s) + u"\n\nNo space left on device"_s,
                      {u"OK"_s}),
                u"alert-quit-save-failed"_s);
            // Clears the changed state before quitting, so no unsaved-changes handling is left
            // pending.
            document->updateChangeCount(Document::ChangeAutosaved);
            QCoreApplication::quit();
        });
    });
    // Returns once the quit call in the last timer runs. The exit code then depends only on
    // whether a save failed.
    app.exec();
    return shooter.failed() ? 1 : 0;
}
