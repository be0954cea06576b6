// Verifying an archive of many stored files against md5sum over the same package entries, in the
// same run. The archive is built once through the record builder and a save; both sides run once
// before timing so that the page cache is equally warm, then the best of three counts.
//
//   bench_verify [FILES [MIB [FOLDER]]]   (2000 files, 1024 MiB in all, under the current folder)
#include "integrity/verification.h"
#include "manage/recordbuilder.h"
#include "model/velloracontainer.h"
#include "model/velloradocument.h"
#include "model/velloragroup.h"
#include "package/document.h"
#include "package/documenterror.h"

#include "benchsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 MiB = 1024 * 1024;
constexpr int Rounds = 3;

bool writeFile(const QString &path, qint64 size, quint64 seed)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray bytes(size, Qt::Uninitialized);
    quint64 state = seed * 0x9E3779B97F4A7C15ull + 1;
    for (qsizetype i = 0; i + 8 <= bytes.size(); i += 8) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        std::memcpy(bytes.data() + i, &state, 8);
    }
    return file.write(bytes) == size;
}

// CPU time of this process or of its finished children, user and system together.
double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Timing
{
    double wall = std::numeric_limits<double>::max();
    double cpu = 0; // of the round with the best wall-clock time
};

// The machine may be shared with other work, so the CPU time is printed beside the wall clock.
template <typename Work> Timing bestOf(int who, Work work)
{
    work(); // warms the page cache
    Timing best;
    for (int round = 0; round < Rounds; ++round) {
        QElapsedTimer timer;
        const double cpuStart = cpuSeconds(who);
        timer.start();
        if (!work())
            return {-1, 0};
        const double wall = double(timer.nsecsElapsed()) / 1e9;
        if (wall < best.wall)
            best = {wall, cpuSeconds(who) - cpuStart};
    }
    return best;
}

} // namespace

int main(int argc, char *argv[])
{
    // Previews and icons need a GUI application; a machine without a display has none to show.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const int count = arguments.size() > 1 ? arguments.at(1).toInt() : 2000;
    const qint64 total = (arguments.size() > 2 ? arguments.at(2).toLongLong() : 1024) * MiB;
    QTemporaryDir dir((arguments.size() > 3 ? arguments.at(3) : QDir::currentPath()) +
                      u"/bench-verify-XXXXXX"_s);
    if (!dir.isValid() || count < 1)
        return 1;
    const QString packagePath = dir.filePath(u"Bench.vlrdoc"_s);
    QDir().mkpath(dir.filePath(u"in"_s));

    {
        Document created;
        created.windowControllerDidLoadNib(nullptr);
        const auto group = VelloraGroup::create();
        created.container()->setGroups({group});
        QString error;
        if (!created.saveToURL(packagePath, &error)) {
            std::fprintf(stderr, "first save failed: %s\n", qUtf8Printable(error));
            return 1;
        }
        // Sizes from a quarter to seven quarters of the mean, so that the workers get uneven files.
        const qint64 mean = total / count;
        VelloraDocumentList records;
        for (int i = 0; i < count; ++i) {
            const QString file = dir.filePath(u"in/beleg-%1.bin"_s.arg(i, 5, 10, QChar(u'0')));
            const qint64 size = mean / 4 + (mean * 3 / 2) * (i % 7) / 6;
            if (!writeFile(file, size, quint64(i))) {
                std::fprintf(stderr, "could not write %s\n", qUtf8Printable(file));
                return 1;
            }
            const auto record = velloraForURL(created, file, group, &error);
            if (!record) {
                std::fprintf(stderr, "import failed: %s\n", qUtf8Printable(error));
                return 1;
            }
            records.append(record);
            QFile::remove(file);
        }
        group->setDocuments(records);
        if (!created.saveToURL(packagePath, &error)) {
            std::fprintf(stderr, "save failed: %s\n", qUtf8Printable(error));
            return 1;
        }
    }

    Document document;
    DocumentError openError;
    if (!document.readFromURL(packagePath, u"Vellora Document"_s, &openError)) {
        std::fprintf(stderr, "the archive does not open again\n");
        return 1;
    }
    document.windowControllerDidLoadNib(nullptr);
    const VelloraDocumentList records = document.allDocuments();
    QStringList entries;
    qint64 stored = 0;
    for (const auto &record : records) {
        entries.append(packagePath + u'/' + record->path());
        stored += QFileInfo(entries.last()).size();
    }

    bool intact = true;
    const Timing ours = bestOf(RUSAGE_SELF, [&] {
        const VerificationReport report =
            verifyArchive(document.storedDatabase(), document.sealSalt(), packagePath);
        intact = intact && report.intact;
        return true;
    });
    const Timing reference = bestOf(RUSAGE_CHILDREN, [&] { return runTool(u"md5sum"_s, entries); });
    if (!intact || reference.wall < 0) {
        std::fprintf(stderr, intact ? "md5sum failed\n" : "the archive does not verify\n");
        return 1;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("verify of %lld files, %.1f MiB of package entries (best of %d, warm cache): verifyArchive "
                "%.3f s (%.3f s CPU), md5sum %.3f s (%.3f s CPU); peak resident memory %.1f MiB\n",
                static_cast<long long>(records.size()), double(stored) / double(MiB), Rounds, ours.wall,
                ours.cpu, reference.wall, reference.cpu, double(usage.ru_maxrss) / 1024.0);
    std::printf("verify: ratio %.3f (target <= 0.70)\n", ours.wall / reference.wall);
    return 0;
}
