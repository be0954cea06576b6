// Showing a group in the documents list: the model takes a group of 20,000 records sorted by
// title (the archive's sort key) and answers the first screen of rows, against `sort -f` over the
// same titles in the same run, process start included. The reference runs under
// LC_ALL=de_DE.UTF-8 when that locale is installed, else under C.UTF-8 (which sorts faster).
// Best of several runs; the window's own painting is not part of this figure.
//
//   bench_documentslist [RECORDS]

#include "manage/documentsmodel.h"
#include "manage/mainview.h"
#include "model/velloracontainer.h"
#include "model/velloradocument.h"
#include "model/velloragroup.h"
#include "model/vellorapreferences.h"
#include "package/document.h"

#include "../tests/manage/fakemainviewui.h"
#include "benchsupport.h"
#include "titlesfile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Both the model and `sort` are run this many times, and only the fastest round of each is kept.
constexpr int rounds = 5;
// Rows read after the group is set; the loop also stops at rowCount(), so a group with fewer
// records reads only what it has.
constexpr int screenRows = 40;

// Mixes words with umlauts and ß and some starting in lower case, so that the case-folding `sort
// -f` and the model's title sort both meet letters outside plain ASCII.
const QStringList vocabulary = {
    u"Rechnung"_s, u"Lieferschein"_s, u"Quittung"_s,     u"Gutschrift"_s, u"Vertrag"_s,  u"Angebot"_s,
    u"Mahnung"_s,  u"invoice"_s,      u"receipt"_s,      u"Büro"_s,       u"Miete"_s,    u"Strom"_s,
    u"Äpfel"_s,    u"Öl"_s,           u"Übernachtung"_s, u"Straße"_s,     u"München"_s,  u"Köln"_s,
    u"zahlung"_s,  u"Werkstatt"_s,    u"Reifen"_s,       u"Porto"_s,      u"Software"_s, u"Lizenz"_s};

// Gives every record a title, slip number, size, tags and date, parents each record to the group
// and the group to the container, and makes it the container's only group.
std::shared_ptr<VelloraGroup> fillGroup(Document &document, int records)
{
    // A fixed seed gives the same titles in every run, so figures from different runs compare.
    QRandomGenerator random(20260102);
    auto group = VelloraGroup::create();
    VelloraDocumentList documents;
    documents.reserve(records);
    for (int r = 0; r < records; ++r) {
        auto record = VelloraDocument::create();
        QString title;
        // One to four words, joined by single spaces; for example "Miete Strom" followed by " 417"
        // becomes the title "Miete Strom 417".
        for (int word = 0, count = 1 + random.bounded(4); word < count; ++word)
            title += (word ? u" "_s : QString()) + vocabulary.at(random.bounded(vocabulary.size()));
        record->setTitle(title + u' ' + QString::number(random.bounded(1000)));
        record->setSlipNumber(u"RE-%1"_s.arg(r));
        record->setFileKind(u"PDF document"_s);
        record->setFileSize(qint64(random.bounded(10000000)));
        record->setTags({u"Steuer"_s, u"Büro"_s});
        record->setFileDate(Date(random.bounded(800000000)));
        record->setParent(group.get());
        documents.append(record);
    }
    group->setDocuments(documents);
    group->setParent(document.container().get());
    document.container()->setGroups({group});
    return group;
}

// `locale -a` output is lowercased before the search, so "de_DE.utf8" matches whatever its case;
// if the command fails or prints nothing, C.UTF-8 is used.
QString referenceLocale()
{
    QProcess locales;
    locales.start(u"locale"_s, {u"-a"_s});
    locales.waitForFinished(-1);
    const QByteArray all = locales.readAllStandardOutput().toLower();
    return all.contains("de_de.utf8") ? u"de_DE.UTF-8"_s : u"C.UTF-8"_s;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // A non-numeric argument converts to 0, which leaves the group empty and the model with no
    // rows.
    const int records = argc > 1 ? QByteArray(argv[1]).toInt() : 20000;
    Document document;
    document.createInitialData();
    const std::shared_ptr<VelloraGroup> group = fillGroup(document, records);
    document.preferences()->setSortOrder(5);
    document.preferences()->setSortKind(true);
    // A window that shows nothing: the benchmark reads the model directly.
    FakeMainViewUi window;
    MainView mainView(document, window);
    mainView.applySortDescriptor();

    QTemporaryDir dir;
    const QString titles = dir.filePath(u"titles.txt"_s);
    if (!writeTitles(group->documents(), titles)) {
        std::fprintf(stderr, "cannot write the titles\n");
        return 1;
    }

    double ours = std::numeric_limits<double>::infinity();
    qsizetype rows = 0;
    for (int round = 0; round < rounds; ++round) {
        // A fresh model each round, so every round times setGroup from nothing, sorting included,
        // and never reuses an earlier round's rows.
        DocumentsModel model(mainView);
        QElapsedTimer timer;
        timer.start();
        model.setGroup(group);
        // Every column of each screen row is asked for; the values are thrown away and only the
        // elapsed time counts.
        for (int row = 0; row < screenRows && row < model.rowCount(); ++row) {
            for (int column = 0; column < DocumentsModel::ColumnCount; ++column)
                (void)model.data(model.index(row, column));
        }
        ours = std::min(ours, double(timer.nsecsElapsed()) / 1e9);
        // Read after the timer has stopped, so it adds nothing to the measured time.
        rows = model.rowCount();
    }

    // Chosen before the timed rounds, so running `locale -a` is not counted in the reference.
    const QString locale = referenceLocale();
    double reference = std::numeric_limits<double>::infinity();
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        // `env` sets LC_ALL for `sort` alone; starting both processes falls inside the timed span.
        if (!runTool(u"env"_s, {u"LC_ALL="_s + locale, u"sort"_s, u"-f"_s, titles})) {
            std::fprintf(stderr, "sort failed\n");
            return 1;
        }
        reference = std::min(reference, double(timer.nsecsElapsed()) / 1e9);
    }

    std::printf("group of %lld records sorted by title, first %d rows read: ours %.4f s\n", qlonglong(rows),
                screenRows, ours);
    std::printf("LC_ALL=%s sort -f on the same titles: %.4f s\n", qPrintable(locale), reference);
    // Our best time over sort's best time, so a value below 1 means the model answered faster than
    // sort.
    std::printf("documents list: ratio %.3f (target <= 2.0)\n", ours / reference);
    return 0;
}
