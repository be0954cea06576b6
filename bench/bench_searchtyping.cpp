// Typing a search word letter by letter over an archive of 100,000 records: for each key press
// the time until the result list shows the new results (the search of the popover's logic, the
// list's model and a shown table taking the new rows, and the paint that follows) against
// `grep -ciF` for the same letters over a text dump of the same eight searched fields, in the same
// run. Each key press counts with its best of several typings; the ratio compares the sums.
//
//   bench_searchtyping [RECORDS]

#include "manage/searchpopover.h"
#include "manage/searchresultsmodel.h"
#include "package/document.h"

#include "benchsupport.h"
#include "searcharchive.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;
using namespace searchbench;

namespace {

// One key press: the popover's search as the field changed, and the list shown afresh.
void typeTo(SearchPopover &popover, SearchResultsModel &model, QTableView &view, const QString &text)
{
    popover.setSearchText(text);
    popover.searchDocuments();
    model.setResults(popover.arrangedObjects());
    view.viewport()->repaint();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int records = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    const QString word = u"rechnung"_s;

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
    SearchResultsModel model;
    QTableView view;
    view.setModel(&model);
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.resize(520, 300);
    view.show();
    // The first search folds every record's texts once, as the first key press in a session does.
    typeTo(popover, model, view, word.left(1));

    std::vector<double> ours(size_t(word.size()), std::numeric_limits<double>::infinity());
    std::vector<qsizetype> found(size_t(word.size()), 0);
    for (int round = 0; round < rounds; ++round) {
        typeTo(popover, model, view, QString());
        for (qsizetype letters = 1; letters <= word.size(); ++letters) {
            QElapsedTimer timer;
            timer.start();
            typeTo(popover, model, view, word.left(letters));
            ours[size_t(letters - 1)] =
                std::min(ours[size_t(letters - 1)], double(timer.nsecsElapsed()) / 1e9);
            found[size_t(letters - 1)] = model.rowCount();
        }
    }

    double oursTotal = 0;
    double grepTotal = 0;
    std::printf("archive: %d records, text dump %.1f MB\n", records, double(QFile(dump).size()) / 1e6);
    for (qsizetype letters = 1; letters <= word.size(); ++letters) {
        const Timing grep = grepTiming(word.left(letters), dump);
        if (grep.count < 0) {
            std::fprintf(stderr, "grep failed\n");
            return 1;
        }
        oursTotal += ours[size_t(letters - 1)];
        grepTotal += grep.wall;
        std::printf("key %lld \"%s\": ours %.4f s, %lld shown; grep -ciF %.4f s, %lld lines\n",
                    qlonglong(letters), qPrintable(word.left(letters)), ours[size_t(letters - 1)],
                    qlonglong(found[size_t(letters - 1)]), grep.wall, qlonglong(grep.count));
    }
    std::printf("per key press: ours %.4f s, grep -ciF %.4f s\n", oursTotal / double(word.size()),
                grepTotal / double(word.size()));
    std::printf("searchtyping: ratio %.3f (target <= 1.0)\n", oursTotal / grepTotal);
    return 0;
}
