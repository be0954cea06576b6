// Fingerprinting speed: md5String over a 256 MiB buffer (best of three) against the throughput
// that `openssl speed` reports for the same digest on this machine in the same run.
//
// openssl speed divides by the CPU time it used, not by wall-clock time, so the ratio compares our
// CPU time with it: on a machine shared with other work, wall-clock time would count the waits
// for a core against us alone. The wall-clock time is printed beside it.

#include "values/md5.h"

#include "benchsupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype bufferSize = qsizetype(256) * 1024 * 1024;
constexpr int rounds = 3;

// openssl prints its table in thousands of bytes per second: "md5   720138.46k".
double opensslBytesPerSecond()
{
    QProcess openssl;
    openssl.start(u"openssl"_s,
                  {u"speed"_s, u"-evp"_s, u"md5"_s, u"-bytes"_s, u"16384"_s, u"-seconds"_s, u"3"_s});
    if (!openssl.waitForFinished(120000) || openssl.exitStatus() != QProcess::NormalExit ||
        openssl.exitCode() != 0) {
        std::fprintf(stderr, "openssl speed failed: %s\n", qPrintable(openssl.errorString()));
        return 0;
    }
    const QString output = QString::fromLocal8Bit(openssl.readAllStandardOutput());
    const QRegularExpressionMatch row =
        QRegularExpression(u"^md5\\s+([0-9.]+)k\\s*$"_s, QRegularExpression::MultilineOption).match(output);
    if (!row.hasMatch()) {
        std::fprintf(stderr, "no md5 row in the output of openssl speed:\n%s\n", qPrintable(output));
        return 0;
    }
    return row.captured(1).toDouble() * 1000.0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);

    QByteArray buffer(bufferSize, Qt::Uninitialized);
    for (qsizetype i = 0; i < buffer.size(); ++i) {
        buffer[i] = char((i * 2654435761u) >> 13);
    }

    double bestCpuSeconds = std::numeric_limits<double>::max();
    double bestWallSeconds = std::numeric_limits<double>::max();
    QString digest;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = threadCpuSeconds();
        digest = md5String(buffer);
        bestCpuSeconds = std::min(bestCpuSeconds, threadCpuSeconds() - cpuStart);
        bestWallSeconds = std::min(bestWallSeconds, double(timer.nsecsElapsed()) / 1e9);
    }
    std::printf("md5String: 256 MiB in %.3f s CPU, %.3f s wall clock (best of %d), %.1f MB/s, digest %s\n",
                bestCpuSeconds, bestWallSeconds, rounds, double(bufferSize) / bestCpuSeconds / 1e6,
                qPrintable(digest));

    const double referenceBytesPerSecond = opensslBytesPerSecond();
    if (referenceBytesPerSecond <= 0) {
        return 1;
    }
    const double referenceSeconds = double(bufferSize) / referenceBytesPerSecond;
    std::printf("openssl speed -evp md5 (16384-byte blocks): %.1f MB/s, 256 MiB in %.3f s CPU\n",
                referenceBytesPerSecond / 1e6, referenceSeconds);
    std::printf("md5: ratio %.3f (target <= 1.05)\n", bestCpuSeconds / referenceSeconds);
    return 0;
}
