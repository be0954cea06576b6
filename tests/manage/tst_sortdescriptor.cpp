/*
 * Checks how a sort order number from the preferences becomes a SortDescriptor, and how
 * sortRecords orders records with it. Table-driven rows map each order number to a key name, then
 * fill one field of three records and compare the ascending and descending results. A last test
 * drives MainView through a fake UI and a SearchFixture. It shows that the descriptor changes, and
 * sortDescriptorChanged fires, only when applySortDescriptor is called.
 */
#include "fakemainviewui.h"
#include "searchfixture.h"

#include "manage/mainview.h"
#include "manage/sortdescriptor.h"
#include "model/vellorapreferences.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Keeps the titles in list order, so a QCOMPARE against the result checks both membership and
// order.
QStringList titles(const VelloraDocumentList &records)
{
    QStringList result;
    for (const auto &record : records)
        result.append(record->title());
    return result;
}

} // namespace

class TestSortDescriptor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sortOrderPicksTheKey_data()
    {
        QTest::addColumn<qint64>("sortOrder");
        QTest::addColumn<QString>("key");

        const QStringList keys = {u"fileDate"_s,         u"dateAdded"_s,  u"creationDate"_s,
                                  u"modificationDate"_s, u"slipNumber"_s, u"title"_s,
                                  u"tagsAsString"_s,     u"fileKind"_s,   u"fileSize"_s};
        // Orders 0 to 8 map in turn to the nine key names above, and each row is named after its
        // order number.
        for (qint64 order = 0; order < keys.size(); ++order)
            QTest::addRow("%lld", order) << order << keys.at(order);
        // Orders outside 0 to 8, here 9, 12 and -1, are expected to fall back to the dateAdded
        // key.
        QTest::newRow("9") << qint64(9) << u"dateAdded"_s;
        QTest::newRow("12") << qint64(12) << u"dateAdded"_s;
        QTest::newRow("negative") << qint64(-1) << u"dateAdded"_s;
    }

    void sortOrderPicksTheKey()
    {
        QFETCH(qint64, sortOrder);
        QFETCH(QString, key);
        // The second argument plays no part in which key is chosen.
        QCOMPARE(SortDescriptor::forSortOrder(sortOrder, true).keyName(), key);
    }

    // Each row sets one field of records A, B, C (in that order) and expects the ascending order.
    void recordsAreOrderedByTheKey_data()
    {
        QTest::addColumn<qint64>("sortOrder");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QString>("ascending");

        // Order 4 compares the numbers inside the voucher numbers whatever the case of the prefix,
        // so 9 < 10 < 100 gives B, A, C.
        QTest::newRow("voucher numbers by value")
            << qint64(4) << QVariantList{u"RE-10"_s, u"re-9"_s, u"RE-100"_s} << u"BAC"_s;
        QTest::newRow("titles ignore case")
            << qint64(5) << QVariantList{u"banana"_s, u"Apple"_s, u"cherry"_s} << u"BAC"_s;
        // A plain comparison puts upper case before lower case: "Z" on B comes first, then the
        // list starting with "a" on C, then "b" on A.
        QTest::newRow("tags compare plainly")
            << qint64(6)
            << QVariantList{QStringList{u"b"_s}, QStringList{u"Z"_s}, QStringList{u"a"_s, u"b"_s}}
            << u"BCA"_s;
        // In the same way "PDF" and "Word" come before "png", giving B, C, A.
        QTest::newRow("kinds compare plainly")
            << qint64(7) << QVariantList{u"png"_s, u"PDF"_s, u"Word"_s} << u"BCA"_s;
        // Integer and real sizes compare as numbers, so 9.5 < 10 < 100.
        QTest::newRow("sizes by value, integers and reals")
            << qint64(8) << QVariantList{qint64(10), 9.5, qint64(100)} << u"BAC"_s;
        // A null QVariant sorts before any value, so B leads, then "1" on C and "2" on A.
        QTest::newRow("absent value first")
            << qint64(4) << QVariantList{u"2"_s, QVariant(), u"1"_s} << u"BCA"_s;
    }

    void recordsAreOrderedByTheKey()
    {
        QFETCH(qint64, sortOrder);
        QFETCH(QVariantList, values);
        QFETCH(QString, ascending);

        // This table is indexed by sortOrder - 4, so only the orders 4 to 8 used in the data rows
        // can reach it.
        static constexpr VelloraDocument::Field fields[] = {
            VelloraDocument::SlipNumber, VelloraDocument::Title, VelloraDocument::Tags,
            VelloraDocument::FileKind, VelloraDocument::FileSize};
        VelloraDocumentList records;
        for (qsizetype i = 0; i < values.size(); ++i) {
            auto record = VelloraDocument::create();
            // The records are named A, B, C in insertion order, so the expected string reads
            // directly as the order of the records.
            record->setName(QString(QChar(char16_t(u'A' + i))));
            record->setFieldValue(fields[sortOrder - 4], values.at(i));
            records.append(record);
        }
        const auto names = [](const VelloraDocumentList &list) {
            QString result;
            for (const auto &record : list)
                result += record->name();
            return result;
        };
        VelloraDocumentList sorted = records;
        sortRecords(sorted, SortDescriptor::forSortOrder(sortOrder, true));
        QCOMPARE(names(sorted), ascending);
        // The descending sort of the unsorted list must give the exact reverse of the ascending
        // string.
        sortRecords(records, SortDescriptor::forSortOrder(sortOrder, false));
        std::reverse(ascending.begin(), ascending.end());
        QCOMPARE(names(records), ascending);
    }

    void defaultsPutTheNewestDocumentFirst()
    {
        SearchFixture fixture;
        const auto group = fixture.addGroup(u"G"_s);
        fixture.addRecord(group, u"old"_s)->setFileDate(SearchFixture::at(2024, 1, 1));
        fixture.addRecord(group, u"new"_s)->setFileDate(SearchFixture::at(2024, 6, 1));
        fixture.addRecord(group, u"middle"_s)->setFileDate(SearchFixture::at(2024, 3, 1));

        FakeMainViewUi ui;
        MainView mainView(fixture.document, ui);
        QSignalSpy announced(&mainView, &MainView::sortDescriptorChanged);
        // With untouched preferences this applies order 0 descending, newest file date first, and
        // announces it once.
        mainView.applySortDescriptor();
        QCOMPARE(announced.size(), 1);
        VelloraDocumentList records = group->documents();
        sortRecords(records, mainView.sortDescriptor());
        // The latest file date comes first and the earliest last.
        QCOMPARE(titles(records), (QStringList{u"new"_s, u"middle"_s, u"old"_s}));

        // Changed settings take effect only when applied again.
        fixture.document.preferences()->setSortOrder(5);
        // A sort kind of true gives the ascending descriptor, as the comparison with
        // forSortOrder(5, true) shows, and order 5 is the title key.
        fixture.document.preferences()->setSortKind(true);
        QCOMPARE(mainView.sortDescriptor(), SortDescriptor::forSortOrder(0, false));
        mainView.applySortDescriptor();
        QCOMPARE(mainView.sortDescriptor(), SortDescriptor::forSortOrder(5, true));
        QCOMPARE(announced.size(), 2);
    }
};

QTEST_MAIN(TestSortDescriptor)
#include "tst_sortdescriptor.moc"
