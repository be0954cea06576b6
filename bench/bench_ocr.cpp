// Text recognition: the character error rate per kind of page, and the time and peak memory of
// recognising a stack of scanned pages against the `tesseract` program run page after page with
// the same languages and resolution.
//
// bench_ocr [PAGES]   (default 50)

#include "../tests/platform/recognition/testpages.h"
#include "benchsupport.h"

#include "platform/recognition/recognizedfile.h"
#include "platform/recognition/textrecognizer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMutex>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <cstdio>
#include <map>

using namespace Qt::StringLiterals;

namespace {

const char *kindName(testpages::Kind kind)
{
    switch (kind) {
    case testpages::Kind::Clean:
        return "clean";
    case testpages::Kind::UpsideDown:
        return "upside down";
    case testpages::Kind::Noisy:
        return "noisy";
    case testpages::Kind::Tilted:
        return "photo at 3 degrees";
    }
    return "";
}

constexpr testpages::Kind kinds[] = {testpages::Kind::Clean, testpages::Kind::UpsideDown,
                                     testpages::Kind::Noisy, testpages::Kind::Tilted};

// Thirty lines of German and English business letters, in an order of their own on every page.
QStringList pageLines(int page)
{
    const QStringList german = testpages::germanLines();
    const QStringList english = testpages::englishLines();
    QStringList lines;
    for (int line = 0; line < 30; ++line) {
        const QStringList &language = (page + line / 10) % 2 ? english : german;
        lines.append(language[(page * 3 + line) % language.size()]);
    }
    return lines;
}

// The child's side: recognises every page of the folder with one engine per core and writes each
// text beside its page, then its own peak memory.
int recognizeFolder(const QString &folder)
{
    const QStringList pages = QDir(folder).entryList({u"*.png"_s}, QDir::Files, QDir::Name);
    std::atomic<qsizetype> next = 0;
    QThreadPool pool;
    const int threads = std::max(1, QThread::idealThreadCount());
    pool.setMaxThreadCount(threads);
    for (int t = 0; t < threads; ++t) {
        pool.start([&] {
            QString error;
            const auto recognizer = vellora::recognition::TextRecognizer::create(u"deu+eng"_s, &error);
            if (!recognizer)
                return;
            for (qsizetype i = next++; i < pages.size(); i = next++) {
                QFile page(folder + u'/' + pages[i]);
                if (!page.open(QIODevice::ReadOnly))
                    continue;
                const auto result = vellora::recognition::recognizeFile(page.readAll(), u"png"_s, *recognizer,
                                                                        [] { return false; });
                QFile text(folder + u'/' + pages[i] + u".ours.txt"_s);
                if (text.open(QIODevice::WriteOnly))
                    text.write(result.text.toUtf8());
            }
        });
    }
    pool.waitForDone();
    QFile peak(folder + u"/ours.peak"_s);
    if (peak.open(QIODevice::WriteOnly))
        peak.write(QByteArray::number(residentKiB("VmHWM")));
    return 0;
}

qint64 peakOf(qint64 pid)
{
    QFile status(u"/proc/%1/status"_s.arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').constFirst().toLongLong();
    }
    return -1;
}

// Runs a program to its end, following its peak memory (a high-water mark, so the last look before
// it ends sees it); the peak in KiB, or -1 when it failed.
qint64 runFollowingPeak(const QString &program, const QStringList &arguments,
                        const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted())
        return -1;
    qint64 peak = 0;
    while (!process.waitForFinished(10))
        peak = std::max(peak, peakOf(process.processId()));
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 ? peak : -1;
}

} // namespace

int main(int argc, char **argv)
{
    // The recognising child needs no window system, which would only add to its memory.
    if (argc == 3 && qstrcmp(argv[1], "--recognize-folder") == 0) {
        QCoreApplication app(argc, argv);
        return recognizeFolder(QString::fromLocal8Bit(argv[2]));
    }
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const int count = arguments.size() > 1 ? arguments[1].toInt() : 50;

    QTemporaryDir dir;
    std::map<QString, std::pair<testpages::Kind, QString>> expected;
    for (int i = 0; i < count; ++i) {
        const testpages::Kind kind = kinds[i % std::size(kinds)];
        const QStringList lines = pageLines(i);
        const QString name = u"page-%1.png"_s.arg(i, 3, 10, QChar(u'0'));
        testpages::page(lines, kind, quint32(i + 1)).save(dir.filePath(name));
        expected[name] = {kind, lines.join(u' ')};
    }
    std::printf("%d pages of 30 lines at %d dpi, A4, German and English, in turn clean, upside down, noisy "
                "and photographed at 3 degrees\n",
                count, testpages::Dpi);

    // Ours: one engine per core, in a process of its own so that its peak memory is its own.
    QProcessEnvironment ours = QProcessEnvironment::systemEnvironment();
    ours.insert(u"OMP_THREAD_LIMIT"_s, u"1"_s);
    QElapsedTimer timer;
    timer.start();
    if (runFollowingPeak(app.applicationFilePath(), {u"--recognize-folder"_s, dir.path()}, ours) < 0) {
        std::fprintf(stderr, "our recognition failed\n");
        return 1;
    }
    const double ourSeconds = double(timer.elapsed()) / 1000.0;
    QFile peakFile(dir.filePath(u"ours.peak"_s));
    const qint64 ourPeak = peakFile.open(QIODevice::ReadOnly) ? peakFile.readAll().toLongLong() : -1;

    // The reference: the tesseract program, one page after the other.
    timer.restart();
    qint64 referencePeak = 0;
    for (const auto &[name, page] : expected) {
        const qint64 peak =
            runFollowingPeak(u"tesseract"_s,
                             {dir.filePath(name), dir.filePath(name + u".tesseract"_s), u"-l"_s, u"deu+eng"_s,
                              u"--dpi"_s, QString::number(testpages::Dpi)},
                             QProcessEnvironment::systemEnvironment());
        if (peak < 0) {
            std::fprintf(stderr, "tesseract failed on %s\n", qPrintable(name));
            return 1;
        }
        referencePeak = std::max(referencePeak, peak);
    }
    const double referenceSeconds = double(timer.elapsed()) / 1000.0;

    std::printf("\n%-20s %6s %10s %10s %14s %8s\n", "page", "pages", "CER ours", "CER max", "CER tesseract",
                "target");
    for (const testpages::Kind kind : kinds) {
        double sum = 0, worst = 0, reference = 0;
        int pages = 0;
        for (const auto &[name, page] : expected) {
            if (page.first != kind)
                continue;
            QFile text(dir.filePath(name + u".ours.txt"_s));
            QFile tesseract(dir.filePath(name + u".tesseract.txt"_s));
            const double rate = testpages::characterErrorRate(
                page.second, text.open(QIODevice::ReadOnly) ? QString::fromUtf8(text.readAll()) : QString());
            reference += testpages::characterErrorRate(
                page.second,
                tesseract.open(QIODevice::ReadOnly) ? QString::fromUtf8(tesseract.readAll()) : QString());
            sum += rate;
            worst = std::max(worst, rate);
            ++pages;
        }
        if (pages > 0)
            std::printf("%-20s %6d %9.2f%% %9.2f%% %13.2f%% %7s%%\n", kindName(kind), pages,
                        100 * sum / pages, 100 * worst, 100 * reference / pages,
                        kind == testpages::Kind::Clean ? "<= 1" : "<= 3");
    }

    std::printf("\nours:      %.1f s, peak %.0f MiB (%d threads)\n", ourSeconds, double(ourPeak) / 1024.0,
                QThread::idealThreadCount());
    std::printf("tesseract: %.1f s, peak %.0f MiB per process\n", referenceSeconds,
                double(referencePeak) / 1024.0);
    std::printf("ocr_time: ratio %.2f (target <= 0.6)\n", ourSeconds / referenceSeconds);
    std::printf("ocr_memory: ratio %.2f (target <= 2)\n", double(ourPeak) / double(referencePeak));
    return 0;
}
