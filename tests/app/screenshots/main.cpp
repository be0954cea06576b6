// Writes PNG pictures of the application's windows, menus and alerts for review by eye. The
// language, the scale and the palette come from the caller (scripts/screenshots.sh); the scenes
// live in files of their own, one per area of the application.
//
//   vellora_screenshots FOLDER SUFFIX [--dark]
#include "app/application/velloraapplication.h"
#include "app/archivewindow/archivewindow.h"
#include "app/archivewindow/welcomeview.h"
#include "package/document.h"
#include "scenes.h"
#include "shell/applicationcontroller.h"
#include "shooter.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>
#include <QTimer>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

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

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(u"Halvyn"_s);
    QCoreApplication::setApplicationName(u"Vellora"_s);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 3) {
        std::fputs("usage: vellora_screenshots FOLDER SUFFIX [--dark]\n", stderr);
        return 2;
    }
    QApplication::setStyle(QStyleFactory::create(u"Fusion"_s));
    if (arguments.contains(u"--dark"_s))
        QApplication::setPalette(darkPalette());
    VelloraApplication application;
    QApplication::setWindowIcon(QIcon(u":/icons/app/vellora.svg"_s));
    Shooter shooter(arguments.at(1), arguments.at(2));

    Document *document = application.controller().newDocument();
    ArchiveWindow *window = application.windows().value(0);
    if (!document || !window)
        return 1;

    // The welcome view stays at least 1.12 s after it appears 0.7 s into the start.
    QTimer::singleShot(1500, &app, [&] {
        if (window->findChild<WelcomeView *>())
            shooter.shoot(window, u"welcome"_s);
    });
    QObject::connect(window, &ArchiveWindow::mainViewLoaded, &app, [&] {
        QTimer::singleShot(500, &app, [&] {
            const std::initializer_list<void (*)(Shooter &, ArchiveWindow &, Document &)> scenes = {
                shootMainWindow,
                shootMainView,
                shootPreferences,
                shootLocalizationEditor,
                shootPreview,
                shootScannerWindow,
                shootPopovers,
            };
            for (const auto scene : scenes)
                scene(shooter, *window, *document);
            QCoreApplication::quit();
        });
    });
    app.exec();
    return shooter.failed() ? 1 : 0;
}
