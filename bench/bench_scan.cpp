// A 300 dpi A4 colour scan from the scanner library's test backend into an archive, against the
// library's own tool writing PNG (scanimage) followed by the faster of img2pdf and ImageMagick's
// convert making the PDF, on the same scan in the same run. Also the peak memory the scan adds,
// against one uncompressed page.
//
//   bench_scan [RESOLUTION]   (300 unless given)
#include "manage/recordbuilder.h"
#include "model/velloracontainer.h"
#include "model/velloragroup.h"
#include "package/document.h"
#include "platform/scanner/scannerservice.h"

#include "benchsupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Each side runs this many times and only its fastest run counts, so one run slowed by other work
// on the machine does not decide the ratio.
constexpr int runs = 3;
// Page size in millimetres, width by height. It is the scan area here and the basis of the
// uncompressed-page figure at the end.
const QSizeF a4(210, 297);

// Writes dll.conf naming only the test backend, and test.conf describing one 8-bit colour device
// whose area matches a4. SANE_CONFIG_DIR, set later in main, makes the library read this folder.
bool writeConfiguration(const QTemporaryDir &dir)
{
    QFile dll(dir.filePath(u"dll.conf"_s));
    QFile test(dir.filePath(u"test.conf"_s));
    const QByteArray conf = "number_of_devices 1\nmode Color\ndepth 8\ntest-picture \"Color pattern\"\n"
                            "geometry_max 300.0\nbr_x 210.0\nbr_y 297.0\n";
    // The && chain stops at the first failure, so test.conf is never opened when dll.conf cannot
    // be written. A short write also counts as failure.
    return dll.open(QIODevice::WriteOnly) && dll.write("test\n") == 5 && test.open(QIODevice::WriteOnly) &&
           test.write(conf) == conf.size();
}

// Scans into `pdf` and archives it; seconds, or a negative number on failure.
double scanAndArchive(int resolution, const QString &pdf, const QString &archive)
{
    // The timer starts before the scanner service is built, so the result covers its setup, the
    // scan, its teardown, the import of the PDF and the save.
    QElapsedTimer timer;
    timer.start();
    {
        ScannerService service;
        // Both signals quit the loop, but only scanFinished sets scanned, so a reported failure
        // returns -1 once exec returns.
        QEventLoop loop;
        bool scanned = false;
        QObject::connect(&service, &ScannerService::scanFinished, &loop, [&] {
            scanned = true;
            loop.quit();
        });
        QObject::connect(&service, &ScannerService::failed, &loop, &QEventLoop::quit);
        if (!service.scan({u"test:0"_s, resolution, u"Color"_s, 8, {}, a4}, pdf))
            return -1;
        loop.exec();
        if (!scanned)
            return -1;
    }
    // The document is set up without a window, as the other benchmarks do, before a single group
    // is given to its container.
    Document document;
    document.windowControllerDidLoadNib(nullptr);
    const auto group = VelloraGroup::create();
    document.container()->setGroups({group});
    QString error;
    // Builds the record from the scanned PDF inside the group. The error text is filled but never
    // printed, so any failure shows only as -1.
    const auto record = velloraForURL(document, pdf, group, &error);
    if (!record)
        return -1;
    group->setDocuments({record});
    if (!document.saveToURL(archive, &error))
        return -1;
    return double(timer.nsecsElapsed()) / 1e9;
}

// Runs the steps in order, each to its end, and returns their total seconds, or -1 at the first
// failing step. The later steps read the files the earlier ones wrote.
double timeTools(const QList<std::pair<QString, QStringList>> &steps)
{
    QElapsedTimer timer;
    timer.start();
    for (const auto &[program, arguments] : steps) {
        if (!runTool(program, arguments))
            return -1;
    }
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char *argv[])
{
    // Offscreen is chosen only when no platform is set already, so the benchmark runs without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // A non-numeric argument gives toInt 0.
    const int resolution = app.arguments().size() > 1 ? app.arguments().at(1).toInt() : 300;
    QTemporaryDir dir;
    if (!writeConfiguration(dir)) {
        std::fprintf(stderr, "could not write the scanner configuration\n");
        return 1;
    }
    // Set before any scan, so the in-process scans see it, and so do the scanimage children, which
    // inherit this environment.
    qputenv("SANE_CONFIG_DIR", QFile::encodeName(dir.path()));

    // Baseline before the first scan. VmHWM is the process's peak so far, so peakGrowth is the
    // highest point reached during the runs, above this figure.
    const qint64 before = residentKiB("VmRSS");
    // Starts at the largest double, so the first successful run always replaces it.
    double ours = std::numeric_limits<double>::max();
    for (int run = 0; run < runs; ++run) {
        const double seconds = scanAndArchive(resolution, dir.filePath(u"scan%1.pdf"_s.arg(run)),
                                              dir.filePath(u"Bench%1.vlrdoc"_s.arg(run)));
        if (seconds < 0) {
            std::fprintf(stderr, "scan or archive failed\n");
            return 1;
        }
        ours = std::min(ours, seconds);
    }
    const qint64 peakGrowth = residentKiB("VmHWM") - before;

    // Same device, mode, resolution and 210 by 297 area as scanAndArchive. Every round overwrites
    // the same PNG.
    const QStringList scan{u"-d"_s,
                           u"test:0"_s,
                           u"--mode"_s,
                           u"Color"_s,
                           u"--resolution"_s,
                           QString::number(resolution),
                           u"-x"_s,
                           u"210"_s,
                           u"-y"_s,
                           u"297"_s,
                           u"--format=png"_s,
                           u"-o"_s,
                           dir.filePath(u"ref.png"_s)};
    double img2pdf = std::numeric_limits<double>::max();
    double convert = std::numeric_limits<double>::max();
    for (int run = 0; run < runs; ++run) {
        // Each round runs both chains, and each chain scans afresh. A failed chain keeps its
        // figure at the maximum rather than ending the program.
        const double withImg2pdf = timeTools(
            {{u"scanimage"_s, scan},
             {u"img2pdf"_s, {dir.filePath(u"ref.png"_s), u"-o"_s, dir.filePath(u"ref-img2pdf.pdf"_s)}}});
        const double withConvert =
            timeTools({{u"scanimage"_s, scan},
                       {u"convert"_s, {dir.filePath(u"ref.png"_s), dir.filePath(u"ref-convert.pdf"_s)}}});
        if (withImg2pdf > 0)
            img2pdf = std::min(img2pdf, withImg2pdf);
        if (withConvert > 0)
            convert = std::min(convert, withConvert);
    }
    // The faster chain is the reference. It stays at the maximum only when both chains failed in
    // every round.
    const double reference = std::min(img2pdf, convert);
    if (reference == std::numeric_limits<double>::max()) {
        std::fprintf(stderr, "the reference tools failed\n");
        return 1;
    }

    // One 8-bit RGB page: at 300 dpi, 210 / 25.4 × 300 ≈ 2480 by 297 / 25.4 × 300 ≈ 3508 pixels,
    // times 3 bytes ≈ 26.1 million bytes, about 25,490 KiB.
    const double pageKiB = (a4.width() / 25.4 * resolution) * (a4.height() / 25.4 * resolution) * 3 / 1024;
    auto figure = [](double seconds) {
        return seconds == std::numeric_limits<double>::max() ? u"failed"_s
                                                             : u"%1 s"_s.arg(seconds, 0, 'f', 3);
    };
    std::printf(
        "%d dpi A4 colour scan, best of %d: ours (scan, PDF, archive) %.3f s; scanimage png + img2pdf "
        "%s, + convert %s\n",
        resolution, runs, ours, qUtf8Printable(figure(img2pdf)), qUtf8Printable(figure(convert)));
    std::printf("scan memory: peak growth %lld KiB, one uncompressed page %.0f KiB\n", peakGrowth, pageKiB);
    std::printf("scan: ratio %.3f (target <= 1.3)\n", ours / reference);
    // Peak growth counted in pages, so 2.0 allows twice one uncompressed page.
    std::printf("scan-memory: ratio %.3f (target <= 2.0)\n", double(peakGrowth) / pageKiB);
    return 0;
}
