// A folder made into a group through vellora-cli, at two sizes, against cp and md5sum doing the
// copy and the fingerprints over the same files. The growth from the smaller folder to the
// twice larger one shows whether the work stays linear (about 2) or turns quadratic (about 4).
//
//   bench_foldergroup [FILES]   (10000 unless given; the smaller folder holds half as many)
#include "benchsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

// CPU time of the finished children, user and system together: the machine may be shared, so it
// is printed beside the wall clock.
double childrenCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Timing
{
    double wall = -1;
    double cpu = 0;
};

// A folder of `count` small receipts, each a few hundred bytes of text.
bool writeFolder(const QString &folder, int count)
{
    if (!QDir().mkpath(folder))
        return false;
    for (int i = 0; i < count; ++i) {
        QFile file(folder + u"/beleg-%1.txt"_s.arg(i, 5, 10, QChar(u'0')));
        const QByteArray text =
            QByteArray("Kassenbon ") + QByteArray::number(i) + QByteArray(" Summe 12,50 EUR\n").repeated(20);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            return false;
    }
    return true;
}

// Seconds for vellora-cli to make the folder into a group of a new archive; negative on failure.
Timing timeFolderGroup(const QTemporaryDir &dir, const QString &folder, const QString &name)
{
    const QString archive = dir.filePath(name + u".vlrdoc"_s);
    if (!runTool(QStringLiteral(VELLORA_CLI), {u"new"_s, archive}))
        return {};
    const double cpuStart = childrenCpuSeconds();
    QElapsedTimer timer;
    timer.start();
    if (!runTool(QStringLiteral(VELLORA_CLI), {u"import"_s, archive, folder}))
        return {};
    return {double(timer.nsecsElapsed()) / 1e9, childrenCpuSeconds() - cpuStart};
}

Timing timeReference(const QTemporaryDir &dir, const QString &folder, const QString &name)
{
    const double cpuStart = childrenCpuSeconds();
    QElapsedTimer timer;
    timer.start();
    QStringList files = QDir(folder).entryList(QDir::Files);
    for (QString &file : files)
        file.prepend(folder + u'/');
    if (!runTool(u"cp"_s, {u"-r"_s, folder, dir.filePath(name + u"-copy"_s)}) || !runTool(u"md5sum"_s, files))
        return {};
    return {double(timer.nsecsElapsed()) / 1e9, childrenCpuSeconds() - cpuStart};
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int count = app.arguments().size() > 1 ? app.arguments().at(1).toInt() : 10000;
    QTemporaryDir dir;
    const QString half = dir.filePath(u"Halb"_s);
    const QString full = dir.filePath(u"Voll"_s);
    if (!writeFolder(half, count / 2) || !writeFolder(full, count)) {
        std::fprintf(stderr, "could not write the folders\n");
        return 1;
    }
    const Timing oursHalf = timeFolderGroup(dir, half, u"Halb"_s);
    const Timing ours = timeFolderGroup(dir, full, u"Voll"_s);
    const Timing reference = timeReference(dir, full, u"Voll"_s);
    if (oursHalf.wall < 0 || ours.wall < 0 || reference.wall < 0) {
        std::fprintf(stderr, "a run failed\n");
        return 1;
    }
    std::printf("folder group of %d files: ours %.3f s (%.3f s CPU), cp -r + md5sum %.3f s (%.3f s CPU)\n",
                count, ours.wall, ours.cpu, reference.wall, reference.cpu);
    std::printf("folder group of %d files: ours %.3f s; growth to %d files %.2f (linear about 2, quadratic "
                "about 4)\n",
                count / 2, oursHalf.wall, count, ours.wall / oursHalf.wall);
    std::printf("folder group: ratio %.3f (target <= 3.0)\n", ours.wall / reference.wall);
    return 0;
}
