// Importing one large file and checking its stored copy, against the memory that the target
// allows (the file's size plus 256 MiB) and against md5sum + cp of the same file in the same run.
//
//   bench_bigimport [MIB [FOLDER]]   (2048 MiB in a temporary folder under the current folder)
//
// The file is written with varied bytes, not left sparse, so that every tool really reads it. Peak
// memory is the process's maximum resident set (getrusage), which includes writing the file.
#include "manage/recordbuilder.h"
#include "model/velloracontainer.h"
#include "model/velloradocument.h"
#include "model/velloragroup.h"
#include "package/document.h"

#include "benchsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 MiB = 1024 * 1024;

bool writeLargeFile(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray chunk(8 * MiB, Qt::Uninitialized);
    quint64 state = 0x9E3779B97F4A7C15ull;
    for (qint64 written = 0; written < size; written += chunk.size()) {
        for (qsizetype i = 0; i + 8 <= chunk.size(); i += 8) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            std::memcpy(chunk.data() + i, &state, 8);
        }
        const qint64 length = qMin<qint64>(chunk.size(), size - written);
        if (file.write(chunk.constData(), length) != length)
            return false;
    }
    return file.flush();
}

double peakResidentMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const qint64 size = (arguments.size() > 1 ? arguments.at(1).toLongLong() : 2048) * MiB;
    QTemporaryDir dir((arguments.size() > 2 ? arguments.at(2) : QDir::currentPath()) +
                      u"/bench-bigimport-XXXXXX"_s);
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder: %s\n", qUtf8Printable(dir.errorString()));
        return 1;
    }
    const QString source = dir.filePath(u"large.bin"_s);
    if (!writeLargeFile(source, size)) {
        std::fprintf(stderr, "could not write %s\n", qUtf8Printable(source));
        return 1;
    }
    const double residentBefore = peakResidentMiB();
    // Both sides start from a warm page cache.
    if (!runTool(u"md5sum"_s, {source})) {
        std::fprintf(stderr, "md5sum failed\n");
        return 1;
    }

    // Ours: a saved archive takes the file in, is saved, and checks the stored copy.
    Document document;
    document.windowControllerDidLoadNib(nullptr);
    const auto group = VelloraGroup::create();
    group->setParent(document.container().get());
    document.container()->setGroups({group});
    QString error;
    if (!document.saveToURL(dir.filePath(u"Bench.vlrdoc"_s), &error)) {
        std::fprintf(stderr, "first save failed: %s\n", qUtf8Printable(error));
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    const auto record = velloraForURL(document, source, group, &error);
    if (!record) {
        std::fprintf(stderr, "import failed: %s\n", qUtf8Printable(error));
        return 1;
    }
    group->setDocuments({record});
    if (!document.saveToURL(dir.filePath(u"Bench.vlrdoc"_s), &error)) {
        std::fprintf(stderr, "save failed: %s\n", qUtf8Printable(error));
        return 1;
    }
    const double importSeconds = double(timer.nsecsElapsed()) / 1e9;
    timer.restart();
    const bool corrupted = record->isFileCorrupted();
    const double checkSeconds = double(timer.nsecsElapsed()) / 1e9;
    if (corrupted) {
        std::fprintf(stderr, "the stored copy reads as corrupted\n");
        return 1;
    }
    const double ours = importSeconds + checkSeconds;
    const double peak = peakResidentMiB();

    timer.restart();
    if (!runTool(u"md5sum"_s, {source}) || !runTool(u"cp"_s, {source, dir.filePath(u"copy.bin"_s)})) {
        std::fprintf(stderr, "md5sum or cp failed\n");
        return 1;
    }
    const double reference = double(timer.nsecsElapsed()) / 1e9;

    const double limit = double(size) / double(MiB) + 256.0;
    std::printf("large import of %lld MiB: import and save %.3f s, isFileCorrupted %.3f s\n",
                static_cast<long long>(size / MiB), importSeconds, checkSeconds);
    std::printf(
        "peak resident memory %.1f MiB (%.1f MiB before the import), limit %.1f MiB (file + 256 MiB): "
        "ratio %.3f (target <= 1.0)\n",
        peak, residentBefore, limit, peak / limit);
    std::printf("time: ours %.3f s, md5sum + cp %.3f s: ratio %.3f\n", ours, reference, ours / reference);
    return 0;
}
