// Opening archives in the window: a 100,000-record archive until its main view is shown and idle,
// against `vellora-cli info` on the same archive; and a start to an idle new archive window
// against a minimal Qt Widgets program. Every process runs off screen, with the window's own
// delays shortened, so that the work is measured rather than the waiting.
//
//   bench_window [RECORDS]           builds, measures and prints the ratio lines
//   bench_window --window [PACKAGE]  (used by the first form) opens the package, or a new archive
//   bench_window --core PACKAGE      (used by the first form) reads the package only
#include "app/application/velloraapplication.h"
#include "app/archivewindow/archivewindow.h"
#include "package/document.h"
#include "package/packageformat.h"
#include "shell/applicationcontroller.h"

#include "benchsupport.h"
#include "largearchive.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int rounds = 3;

// Shows the package (or a new archive) in its window and ends once the main view is idle.
int showWindow(int argc, char *argv[], const QString &package)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(u"Halvyn"_s);
    QCoreApplication::setApplicationName(u"Vellora"_s);
    VelloraApplication application;
    auto watch = [&] {
        for (ArchiveWindow *window : application.windows()) {
            QObject::connect(window, &ArchiveWindow::mainViewLoaded, &app, [] {
                // Idle once the events the main view queued are done. The process ends there: a
                // quit would close the window, and closing saves the archive, which is not what
                // is measured here.
                QTimer::singleShot(0, [] {
                    std::printf("peak %lld\n", residentKiB("VmHWM"));
                    std::fflush(stdout);
                    ::_exit(0);
                });
            });
        }
    };
    if (package.isEmpty())
        application.controller().newDocument();
    else if (!application.controller().openDocumentAtPath(package, ApplicationController::Presentation::Log))
        return 1;
    watch();
    app.exec();
    return 1;
}

int readCore(int argc, char *argv[], const QString &package)
{
    QCoreApplication app(argc, argv);
    Document document;
    DocumentError error;
    if (!document.readFromURL(package, QString(packageformat::typeName), &error))
        return 1;
    document.setParents();
    std::printf("peak %lld\n", residentKiB("VmHWM"));
    return 0;
}

struct Run
{
    double seconds = 1e9;
    qint64 peakKiB = -1;
};

// The best wall time of `rounds` runs of a program, and its peak memory if it prints one.
Run bestOf(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment)
{
    Run best;
    for (int round = 0; round < rounds; ++round) {
        QProcess process;
        process.setProcessEnvironment(environment);
        QElapsedTimer timer;
        timer.start();
        process.start(program, arguments);
        if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0) {
            std::fprintf(stderr, "%s failed: %s\n", qUtf8Printable(program),
                         process.readAllStandardError().constData());
            return {};
        }
        best.seconds = std::min(best.seconds, double(timer.nsecsElapsed()) / 1e9);
        for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
            if (line.startsWith("peak "))
                best.peakKiB = std::max(best.peakKiB, line.mid(5).toLongLong());
        }
    }
    return best;
}

} // namespace

int main(int argc, char *argv[])
{
    const QStringList arguments = [&] {
        QStringList list;
        for (int i = 0; i < argc; ++i)
            list.append(QString::fromLocal8Bit(argv[i]));
        return list;
    }();
    if (arguments.size() >= 2 && arguments.at(1) == u"--window")
        return showWindow(argc, argv, arguments.value(2));
    if (arguments.size() == 3 && arguments.at(1) == u"--core")
        return readCore(argc, argv, arguments.at(2));

    QCoreApplication app(argc, argv);
    const int records = arguments.size() > 1 ? arguments.at(1).toInt() : 100000;
    QTemporaryDir dir;
    const QString package = dir.filePath(u"Bench.vlrdoc"_s);
    {
        Document document;
        // The window set-up gives the archive its seal salt, as the application does.
        document.windowControllerDidLoadNib(nullptr);
        fillLargeArchive(document, records);
        QString error;
        if (!document.saveToURL(package, &error)) {
            std::fprintf(stderr, "save failed: %s\n", qUtf8Printable(error));
            return 1;
        }
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    environment.insert(u"VELLORA_TIME_SCALE"_s, u"0.001"_s);
    environment.insert(u"HOME"_s, dir.filePath(u"home"_s));
    environment.insert(u"XDG_CONFIG_HOME"_s, dir.filePath(u"home/.config"_s));
    environment.insert(u"XDG_DATA_HOME"_s, dir.filePath(u"home/.local/share"_s));
    const QString self = QCoreApplication::applicationFilePath();

    const Run info = bestOf(QStringLiteral(VELLORA_CLI), {u"info"_s, package}, environment);
    const Run core = bestOf(self, {u"--core"_s, package}, environment);
    const Run window = bestOf(self, {u"--window"_s, package}, environment);
    if (info.seconds >= 1e9 || window.seconds >= 1e9 || core.peakKiB < 0 || window.peakKiB < 0)
        return 1;
    std::printf("open %d records in the window: ours %.3f s, vellora-cli info %.3f s\n", records,
                window.seconds, info.seconds);
    std::printf("window open: ratio %.3f (target <= 1.3)\n", window.seconds / info.seconds);
    std::printf("peak memory: window %.1f MiB, core open %.1f MiB: excess %.1f MiB (target <= 64)\n",
                window.peakKiB / 1024.0, core.peakKiB / 1024.0, (window.peakKiB - core.peakKiB) / 1024.0);

    const Run untitled = bestOf(self, {u"--window"_s}, environment);
    const Run minimal = bestOf(QStringLiteral(VELLORA_MINIMAL_WINDOW), {}, environment);
    if (untitled.seconds >= 1e9 || minimal.seconds >= 1e9)
        return 1;
    std::printf("start to an idle new archive window: ours %.3f s, minimal Qt window %.3f s\n",
                untitled.seconds, minimal.seconds);
    std::printf("window start: ratio %.3f (target <= 1.5)\n", untitled.seconds / minimal.seconds);
    return 0;
}
