// Search speed: a two-word search over every record of an archive of 100,000 records (best of
// several runs, folded texts already cached as after the first search) against `grep -ciF` for
// one of the words over a text dump of the same eight searched fields, one record per line, in
// the same run. The ratio compares the best wall-clock times; the processor times are printed
// beside them, since on a machine shared with other work the waits for a core blur the former.
//
//   bench_search [RECORDS]

#include "manage/searchpopover.h"
#include "package/document.h"

#include "benchsupport.h"
#include "searcharchive.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

using namespace searchbench;

// The popover's best times for a search, and the number of results.
Timing searchTiming(SearchPopover &popover, const QString &text)
{
    popover.setSearchText(text);
    popover.searchDocuments(); // folds what changed since the last search
    Timing best;
    for (int round = 0; round < rounds; ++round) {
        const double cpuBefore = threadCpuSeconds();
        QElapsedTimer timer;
        timer.start();
        popover.searchDocuments();
        best.wall = std::min(best.wall, double(timer.nsecsElapsed()) / 1e9);
        best.cpu = std::min(best.cpu, threadCpuSeconds() - cpuBefore);
    }
    best.count = popover.arrangedObjects().size();
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int records = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    const QString first = u"rechnung"_s;
    const QString second = u"zahlung"_s;

    Document document;
    document.createInitialData();
    fillArchive(document, records);
    QTemporaryDir dir;
    const QString dump = dir.filePath(u"fields.txt"_s);
    if (!dir.isValid() || !writeDump(document, dump)) {
        std::fprintf(stderr, "cannot write the text dump\n");
        return 1;
    }

    SearchPopover popover(document);
    popover.applyReset();
    QElapsedTimer timer;
    timer.start();
    popover.setSearchText(first);
    popover.searchDocuments();
    const double firstSearch = double(timer.nsecsElapsed()) / 1e9;

    const Timing oneWord = searchTiming(popover, first);
    const Timing twoWords = searchTiming(popover, first + u' ' + second);
    const Timing grep = grepTiming(first, dump);
    if (grep.count < 0) {
        std::fprintf(stderr, "grep failed\n");
        return 1;
    }
    std::printf("archive: %d records, text dump %.1f MB\n", records, double(QFile(dump).size()) / 1e6);
    std::printf("first search (folds every record): %.3f s\n", firstSearch);
    std::printf(
        "search \"%s\": ours %.4f s (cpu %.4f s), %lld found; grep -ciF: %.4f s (cpu %.4f s), %lld lines\n",
        qPrintable(first), oneWord.wall, oneWord.cpu, qlonglong(oneWord.count), grep.wall, grep.cpu,
        qlonglong(grep.count));
    std::printf("search \"%s %s\": ours %.4f s (cpu %.4f s), %lld found\n", qPrintable(first),
                qPrintable(second), twoWords.wall, twoWords.cpu, qlonglong(twoWords.count));
    std::printf("search: ratio %.3f (target <= 1.0)\n", twoWords.wall / grep.wall);
    return 0;
}
