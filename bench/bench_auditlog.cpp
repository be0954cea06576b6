// Appending audit entries: the time of 1,000 appends to a log of 100,000 entries against the time of
// 1,000 appends to a log of 10 entries, in the same run. An entry is written once and the log only
// grows, so the length of the log should not show in the cost of an append.
//
//   bench_auditlog

#include "integrity/auditlog.h"
#include "model/velloracontainer.h"
#include "model/velloradocument.h"
#include "model/velloralogobject.h"
#include "package/document.h"

#include "benchsupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

constexpr int appends = 1000;
constexpr int rounds = 5;

struct Timing
{
    double wall = std::numeric_limits<double>::infinity();
    double cpu = std::numeric_limits<double>::infinity();
};

// The best times of `appends` entries added to a log that holds `entries` before each round.
Timing appendTiming(Document &document, const VelloraDocument &record, int entries)
{
    Timing best;
    for (int round = 0; round < rounds; ++round) {
        {
            // Built apart and handed over, so that the container holds the only reference to it.
            VelloraLogObjectList log;
            log.reserve(entries);
            for (int i = 0; i < entries; ++i) {
                auto entry = VelloraLogObject::create();
                entry->setObjectUniqueID(record.uniqueID());
                entry->setLogText(u"\tID: %1\n"_s.arg(i));
                log.append(entry);
            }
            document.container()->setLogs(log);
        }
        const double cpuBefore = threadCpuSeconds();
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < appends; ++i)
            createLogObjectForDocument(document, record, AuditLogCreated);
        best.wall = std::min(best.wall, double(timer.nsecsElapsed()) / 1e9);
        best.cpu = std::min(best.cpu, threadCpuSeconds() - cpuBefore);
        if (document.container()->logEntries().size() != entries + appends)
            return {};
    }
    return best;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    Document document;
    document.createInitialData();
    document.setParents();
    auto record = VelloraDocument::create();
    record->setName(u"Scan_17"_s);
    record->setTitle(u"Rechnung 17"_s);
    record->setFileKind(u"PDF document"_s);
    record->setFileSize(qint64(100000));

    const Timing small = appendTiming(document, *record, 10);
    const Timing large = appendTiming(document, *record, 100000);
    if (!std::isfinite(small.wall) || !std::isfinite(large.wall)) {
        std::fprintf(stderr, "the log did not grow by one entry per append\n");
        return 1;
    }
    std::printf("%d appends to a log of 10 entries: %.4f s (cpu %.4f s); of 100,000 entries: %.4f s "
                "(cpu %.4f s)\n",
                appends, small.wall, small.cpu, large.wall, large.cpu);
    std::printf("audit-log-append: ratio %.3f (target <= 2.0)\n", large.wall / small.wall);
    return 0;
}
