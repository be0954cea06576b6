// vellora: the desktop application.
#include "app/application/singleinstance.h"
#include "app/application/velloraapplication.h"
#include "icons/appresources.h"
#include "platform/system/systemlog.h"
#include "print/printfonts.h"
#include "shell/handover.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QSysInfo>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The application ends when its last archive window has closed (and saved); it decides that
    // itself, since an alert shown before any window would otherwise end it too.
    QApplication::setQuitOnLastWindowClosed(false);
    QCoreApplication::setOrganizationName(u"Halvyn"_s);
    QCoreApplication::setApplicationName(u"Vellora"_s);
    QCoreApplication::setApplicationVersion(QStringLiteral(VELLORA_VERSION));
    QGuiApplication::setApplicationDisplayName(u"Vellora"_s);
    QGuiApplication::setDesktopFileName(u"vellora"_s);
    initAppResources();
    QApplication::setWindowIcon(QIcon::fromTheme(u"vellora"_s, QIcon(u":/icons/app/vellora.svg"_s)));

    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.contains(u"--help"_s) || arguments.contains(u"-h"_s)) {
        std::fputs("Usage: vellora [ARCHIVE.vlrdoc | vellora://ACTION?NAME=VALUE ...]\n\n"
                   "Opens the archives and links given, or the most recent archive.\n",
                   stdout);
        return 0;
    }
    if (arguments.contains(u"--version"_s)) {
        std::printf("vellora %s\n", VELLORA_VERSION);
        return 0;
    }
    arguments = handover::absoluteArguments(arguments, QDir::currentPath());

    // A later start hands its files and links to the running application and ends.
    if (SingleInstance::handOverToRunningInstance(arguments))
        return 0;
    SingleInstance instance;
    if (!instance.listen() && SingleInstance::handOverToRunningInstance(arguments))
        return 0;

    qCInfo(velloraLog).noquote() << u"\n\nVersion: %1\n\n"_s.arg(QSysInfo::productVersion());
    // The printouts and the controls use the shipped faces; the application registers them for
    // itself rather than copying them into the user's font folder.
    if (!registerPrintFonts())
        qCWarning(velloraLog) << "The print fonts could not be registered.";

    VelloraApplication application;
    application.start(arguments, &instance);
    return app.exec();
}
