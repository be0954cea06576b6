// The main view with a group of 20,000 records, on the offscreen platform:
// - selecting the group until the view is idle and painted, sorted by title, against
//   `sort -f` over the same titles (process start included), best of several runs;
// - scrolling the documents list from top to bottom a page at a time, each page painted: the
//   longest frame against 16 ms, and how many package entries were opened meanwhile (none is
//   allowed);
// - the memory the shown view adds to the archive held in memory, against 64 MiB.
// The records' package entries are not on disk: opening one would still be counted.
//
//   bench_mainview [RECORDS]

#include "app/archivewindow/mainviewwidget.h"
#include "manage/mainview.h"
#include "model/storedentry.h"
#include "model/velloracontainer.h"
#include "model/velloradocument.h"
#include "model/velloragroup.h"
#include "model/vellorapreferences.h"
#include "package/document.h"

#include "benchsupport.h"
#include "titlesfile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

constexpr int rounds = 5;
constexpr double frameBudgetSeconds = 0.016;
constexpr qint64 memoryBudgetKiB = 64 * 1024;

const QStringList vocabulary = {
    u"Rechnung"_s, u"Lieferschein"_s, u"Quittung"_s,     u"Gutschrift"_s, u"Vertrag"_s,  u"Angebot"_s,
    u"Mahnung"_s,  u"invoice"_s,      u"receipt"_s,      u"Büro"_s,       u"Miete"_s,    u"Strom"_s,
    u"Äpfel"_s,    u"Öl"_s,           u"Übernachtung"_s, u"Straße"_s,     u"München"_s,  u"Köln"_s,
    u"zahlung"_s,  u"Werkstatt"_s,    u"Reifen"_s,       u"Porto"_s,      u"Software"_s, u"Lizenz"_s};

// The large group first, then a small one to switch to between runs.
void fillArchive(Document &document, int records)
{
    QRandomGenerator random(20260102);
    auto large = VelloraGroup::create();
    large->setGroupTitle(u"Belege"_s);
    VelloraDocumentList documents;
    documents.reserve(records);
    for (int r = 0; r < records; ++r) {
        auto record = VelloraDocument::create();
        QString title;
        for (int word = 0, count = 1 + random.bounded(4); word < count; ++word)
            title += (word ? u" "_s : QString()) + vocabulary.at(random.bounded(vocabulary.size()));
        const QString name = u"Scan_%1"_s.arg(r);
        record->setName(name);
        record->setExtension(u"pdf"_s);
        record->setPath(u"Files/%1/%2"_s.arg(record->uniqueID(), name));
        record->setIconPath(record->path() + u".png"_s);
        record->setTitle(title + u' ' + QString::number(random.bounded(1000)));
        record->setSlipNumber(u"RE-%1"_s.arg(r));
        record->setFileKind(u"PDF document"_s);
        record->setFileSize(qint64(random.bounded(10000000)));
        record->setTags({u"Steuer"_s, u"Büro"_s});
        record->setFileDate(Date(random.bounded(800000000)));
        record->setParent(large.get());
        documents.append(record);
    }
    large->setDocuments(documents);
    large->setParent(document.container().get());
    auto small = VelloraGroup::create();
    small->setGroupTitle(u"Post"_s);
    small->setParent(document.container().get());
    document.container()->setGroups({large, small});
}

// Everything the selection or the scroll set off is done, the list's repaint among it.
void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Counts the paints of a widget, so that a frame is known to have been drawn.
class PaintCounter final : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int records = argc > 1 ? QByteArray(argv[1]).toInt() : 20000;
    Document document;
    document.createInitialData();
    fillArchive(document, records);
    document.preferences()->setSortOrder(5);
    document.preferences()->setSortKind(true);
    document.preferences()->setIsSetupDone(true);
    const qint64 coreKiB = residentKiB("VmRSS");

    MainViewWidget view;
    MainView mainView(document, view);
    view.attach(document, &mainView);
    mainView.applySortDescriptor();
    view.resize(1100, 700);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view)) {
        std::fprintf(stderr, "the view is not shown\n");
        return 1;
    }
    QTableView *groups = view.groupsView();
    QTableView *list = view.documentsView();
    settle();

    double ours = std::numeric_limits<double>::infinity();
    for (int round = 0; round < rounds; ++round) {
        groups->selectRow(1);
        settle();
        QElapsedTimer timer;
        timer.start();
        groups->selectRow(0);
        settle();
        ours = std::min(ours, double(timer.nsecsElapsed()) / 1e9);
    }
    const int rows = list->model()->rowCount();

    QTemporaryDir dir;
    const QString titles = dir.filePath(u"titles.txt"_s);
    if (!writeTitles(document.container()->groups().constFirst()->documents(), titles)) {
        std::fprintf(stderr, "cannot write the titles\n");
        return 1;
    }
    double reference = std::numeric_limits<double>::infinity();
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        if (!runTool(u"env"_s, {u"LC_ALL=de_DE.UTF-8"_s, u"sort"_s, u"-f"_s, titles})) {
            std::fprintf(stderr, "sort failed\n");
            return 1;
        }
        reference = std::min(reference, double(timer.nsecsElapsed()) / 1e9);
    }

    // From the top, one page at a time, to the bottom.
    QScrollBar *bar = list->verticalScrollBar();
    bar->setValue(0);
    settle();
    const quint64 opensBefore = StoredEntry::openCount();
    PaintCounter counter;
    list->viewport()->installEventFilter(&counter);
    double longestFrame = 0;
    int frames = 0;
    int slowFrames = 0;
    while (bar->value() < bar->maximum()) {
        QElapsedTimer timer;
        timer.start();
        bar->setValue(bar->value() + bar->pageStep());
        settle();
        const double frame = double(timer.nsecsElapsed()) / 1e9;
        longestFrame = std::max(longestFrame, frame);
        slowFrames += frame > frameBudgetSeconds ? 1 : 0;
        ++frames;
    }
    const quint64 entriesOpened = StoredEntry::openCount() - opensBefore;
    list->viewport()->removeEventFilter(&counter);
    const qint64 shownKiB = residentKiB("VmRSS");
    view.detach();

    std::printf("group of %d records selected and shown sorted by title: ours %.4f s\n", rows, ours);
    std::printf("LC_ALL=de_DE.UTF-8 sort -f on the same titles: %.4f s\n", reference);
    std::printf("main view selection: ratio %.3f (target <= 2.0)\n", ours / reference);
    std::printf(
        "scrolled %d pages, %d paints of the list: longest frame %.2f ms, %d frames over 16 ms, package "
        "entries opened %llu\n",
        frames, counter.paints, longestFrame * 1000, slowFrames,
        static_cast<unsigned long long>(entriesOpened));
    std::printf("main view scrolling frame: ratio %.3f (target <= 1.0)\n", longestFrame / frameBudgetSeconds);
    std::printf("main view package entries opened while painting: %llu (target 0)\n",
                static_cast<unsigned long long>(entriesOpened));
    std::printf("memory: archive in memory %lld KiB, with the main view shown %lld KiB, added %lld KiB\n",
                qlonglong(coreKiB), qlonglong(shownKiB), qlonglong(shownKiB - coreKiB));
    std::printf("main view memory: ratio %.3f (target <= 1.0)\n",
                double(shownKiB - coreKiB) / double(memoryBudgetKiB));
    // Frames that were never drawn would prove nothing.
    return entriesOpened == 0 && counter.paints >= frames ? 0 : 1;
}
