/*
 * Tests the search popover: how search text is split into words, how like-patterns match, and
 * which records a search finds across their fields. It also covers the date and kind filters,
 * reset, result order, and how a chosen result is shown through SearchResultSelection. Most tests
 * build an Archive fixture, whose constructor adds four records and then applies a reset. Records
 * added after that are only searched after another applyReset. Results are compared as sorted
 * title lists, except where order itself is under test.
 */
#include "searchfixture.h"

#include "manage/searchpopover.h"
#include "manage/searchresultselection.h"
#include "manage/searchselectionui.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Sorts the titles so that comparisons don't depend on the order in which arrangedObjects returns
// the records.
QStringList titles(const VelloraDocumentList &records)
{
    QStringList result;
    for (const auto &record : records)
        result.append(record->title());
    result.sort();
    return result;
}

// Records each call as a short string in calls, in the order made, so a test can compare the whole
// sequence.
class FakeSearchSelectionUi final : public SearchSelectionUi
{
public:
    void selectGroup(const std::shared_ptr<VelloraGroup> &group) override
    {
        calls.append(u"group "_s + group->groupTitle());
    }
    void selectDocument(const std::shared_ptr<VelloraDocument> &record) override
    {
        calls.append(u"record "_s + record->title());
    }
    void closePopover() override { calls.append(u"close"_s); }
    void reselectDocuments() override { calls.append(u"reselect"_s); }

    QStringList calls;
};

// Two groups of records whose searched fields differ one field at a time.
struct Archive : SearchFixture
{
    std::shared_ptr<VelloraGroup> belege = addGroup(u"Belege"_s);
    std::shared_ptr<VelloraGroup> reisen = addGroup(u"Reisen"_s);
    SearchPopover popover{document};

    // The dates let the period test tell day boundaries apart: Tankstelle is at 3 March 00:00,
    // Hotel at 5 March 18:00, Late half a second before 6 March and Cafe at 6 March 00:00. Cafe's
    // title holds a decomposed accent, an e followed by a combining acute.
    Archive()
    {
        auto hotel = addRecord(reisen, u"Hotel Köln"_s);
        hotel->setTags({u"Reise"_s, u"Steuer"_s});
        hotel->setContentString(u"Zahlung per Überweisung, 2024"_s);
        hotel->setFileKind(u"PDF document"_s);
        hotel->setFileDate(at(2024, 3, 5, 18));

        auto tank = addRecord(belege, u"Tankstelle"_s);
        tank->setName(u"scan_0042"_s);
        tank->setComment(u"Straße 9"_s);
        tank->setFileKind(u"JPEG image"_s);
        tank->setFileDate(at(2024, 3, 3, 0, 0, 0));

        auto cafe = addRecord(belege, u"Cafe\u0301 am Markt"_s);
        cafe->setNote(u"50% * Rabatt?"_s);
        cafe->setExtension(u"pdf"_s);
        cafe->setSlipNumber(u"RE-2024-7"_s);
        cafe->setFileKind(u"PDF document"_s);
        cafe->setFileDate(at(2024, 3, 6, 0, 0, 0));

        auto last = addRecord(belege, u"Late"_s);
        last->setFileDate(at(2024, 3, 5, 23, 59, 59.5));

        // Without this reset the popover would not search the records just added.
        popover.applyReset();
    }

    // Each call replaces the previous search text and returns the sorted titles of what is shown.
    QStringList search(const QString &text)
    {
        popover.setSearchText(text);
        popover.searchDocuments();
        return titles(popover.arrangedObjects());
    }
};

} // namespace

class TestSearchPopover : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void searchTextIsSplitIntoWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("words");

        // Only the plain space separates words, and runs of spaces give no empty words.
        QTest::newRow("spaces around and between") << u"  tax   2024 "_s << QStringList{u"tax"_s, u"2024"_s};
        QTest::newRow("one word") << u"tax"_s << QStringList{u"tax"_s};
        // Text made only of spaces gives an empty list, even at ten thousand characters.
        QTest::newRow("only spaces") << u"    "_s << QStringList();
        QTest::newRow("one space") << u" "_s << QStringList();
        QTest::newRow("ten thousand spaces") << QString(10000, u' ') << QStringList();
        // Tabs and the no-break space stay inside the words they touch.
        QTest::newRow("tabs belong to words") << u"\ttax\t 2024"_s << QStringList{u"\ttax\t"_s, u"2024"_s};
        QTest::newRow("no-break space is no separator") << u"a\u00A0b"_s << QStringList{u"a\u00A0b"_s};
    }

    void searchTextIsSplitIntoWords()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, words);
        QCOMPARE(searchWords(text), words);
    }

    void likePatterns_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("matches");

        // The pattern must match the whole text. A * stands for any run of characters, including
        // none, and a ? stands for exactly one character.
        QTest::newRow("equal") << u"PDF document"_s << u"PDF document"_s << true;
        QTest::newRow("prefix is not enough") << u"PDF document"_s << u"PDF"_s << false;
        QTest::newRow("star") << u"PDF document"_s << u"PDF*"_s << true;
        QTest::newRow("star inside") << u"PDF document"_s << u"*doc*"_s << true;
        QTest::newRow("star matches nothing") << u"PDF"_s << u"PDF*"_s << true;
        QTest::newRow("question mark is one character") << u"PNG image"_s << u"P?G image"_s << true;
        QTest::newRow("question mark is not zero") << u"PG image"_s << u"P?G image"_s << false;
        // Matching is case sensitive, and brackets are plain characters, not a character class.
        QTest::newRow("case counts") << u"PDF document"_s << u"pdf*"_s << false;
        QTest::newRow("brackets are literal") << u"[a]"_s << u"[a]"_s << true;
        QTest::newRow("brackets are no class") << u"a"_s << u"[a]"_s << false;
        // One way this matches: the first * takes "aa", the a takes the third a, the second *
        // takes nothing and the b takes the b.
        QTest::newRow("backtracking") << u"aaab"_s << u"*a*b"_s << true;
        // The emoji counts as one character for ?, even though it takes two UTF-16 units in a
        // QString.
        QTest::newRow("character beyond the basic plane") << u"x\U0001F600y"_s << u"x?y"_s << true;
        QTest::newRow("empty pattern") << u"x"_s << QString() << false;
    }

    void likePatterns()
    {
        QFETCH(QString, text);
        QFETCH(QString, pattern);
        QFETCH(bool, matches);
        QCOMPARE(matchesLikePattern(text, pattern), matches);
    }

    void wordsAreFoundInAnyFieldIgnoringCaseAndAccents_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");

        // A record is found when each word appears in one of its fields. Blank text applies no
        // word and shows all four records.
        const QStringList all = {u"Cafe\u0301 am Markt"_s, u"Hotel Köln"_s, u"Late"_s, u"Tankstelle"_s};
        QTest::newRow("empty text shows all") << QString() << all;
        QTest::newRow("only spaces show all") << u"   "_s << all;
        QTest::newRow("two words in two fields") << u"  zahlung   2024 "_s << QStringList{u"Hotel Köln"_s};
        // Every word must be found: tank names only Tankstelle and zahlung only Hotel, so together
        // they find nothing.
        QTest::newRow("one word in no record") << u"zahlung tank"_s << QStringList();
        QTest::newRow("tags") << u"STEUER"_s << QStringList{u"Hotel Köln"_s};
        QTest::newRow("name") << u"0042"_s << QStringList{u"Tankstelle"_s};
        // The comment "Straße 9" is found by strasse, so ß compares as ss.
        QTest::newRow("comment, sharp s as ss") << u"strasse"_s << QStringList{u"Tankstelle"_s};
        QTest::newRow("extension and voucher number")
            << u"pdf re-2024"_s << QStringList{u"Cafe\u0301 am Markt"_s};
        // Accents are dropped on both sides, and precomposed and decomposed forms compare equal.
        QTest::newRow("accent dropped from the word") << u"köln"_s << QStringList{u"Hotel Köln"_s};
        QTest::newRow("accent dropped from the field") << u"koln"_s << QStringList{u"Hotel Köln"_s};
        QTest::newRow("precomposed finds decomposed") << u"CAFÉ"_s << QStringList{u"Cafe\u0301 am Markt"_s};
        QTest::newRow("decomposed finds decomposed")
            << u"cafe\u0301"_s << QStringList{u"Cafe\u0301 am Markt"_s};
        QTest::newRow("uberweisung") << u"uberweisung"_s << QStringList{u"Hotel Köln"_s};
        // The pattern wildcards and the percent sign are matched literally in search text, and
        // only Cafe's note holds them.
        QTest::newRow("star is a character") << u"*"_s << QStringList{u"Cafe\u0301 am Markt"_s};
        QTest::newRow("question mark is a character")
            << u"rabatt?"_s << QStringList{u"Cafe\u0301 am Markt"_s};
        QTest::newRow("percent is a character") << u"50%"_s << QStringList{u"Cafe\u0301 am Markt"_s};
        // A word can't span two fields. Only the tags are joined into one text, with a comma
        // between them.
        QTest::newRow("no match across tags and title") << u"steuerhotel"_s << QStringList();
        QTest::newRow("tags joined by a comma") << u"reise,steuer"_s << QStringList{u"Hotel Köln"_s};
        QTest::newRow("no match across title and name") << u"stellescan"_s << QStringList();
        // A lone combining mark acts like an empty word and restricts nothing.
        QTest::newRow("a lone mark restricts nothing") << u"\u0301"_s << all;
        QTest::newRow("ten thousand characters") << QString(10000, u'x') << QStringList();
        // A U+0000 in the search text finds nothing among the fixture's fields. The next test
        // shows that a field which itself contains one is still found.
        QTest::newRow("separator inside a word") << u"a\u0000b"_s << QStringList();
    }

    void wordsAreFoundInAnyFieldIgnoringCaseAndAccents()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        Archive archive;
        QCOMPARE(archive.search(text), found);
    }

    void aFieldHoldingTheSeparatorIsSearchedOnItsOwn()
    {
        Archive archive;
        // This record is added after the fixture's reset, so it is searched only once applyReset
        // runs again.
        archive.addRecord(archive.belege, u"x"_s)->setContentString(u"a\u0000b"_s);
        archive.popover.applyReset();
        // Case folding still applies on both sides of the U+0000.
        QCOMPARE(archive.search(u"A\u0000B"_s), QStringList{u"x"_s});
    }

    void periodCoversWholeDays()
    {
        Archive archive;
        // The reset offers the earliest and the latest document date.
        QCOMPARE(archive.popover.startDate(), SearchFixture::at(2024, 3, 3, 0, 0, 0));
        QCOMPARE(archive.popover.endDate(), SearchFixture::at(2024, 3, 6, 0, 0, 0));

        // The start (15:00) and end (08:00) are widened to whole days. Tankstelle at 3 March 00:00
        // lies before 15:00 yet is found, and Late at 5 March 23:59:59.5 lies after 08:00 yet is
        // found.
        archive.popover.setFilterPeriod(true);
        archive.popover.setStartDate(SearchFixture::at(2024, 3, 3, 15));
        archive.popover.setEndDate(SearchFixture::at(2024, 3, 5, 8));
        // 5 March 18:00 and the last second of 5 March are in, 6 March 00:00 is out.
        QCOMPARE(archive.search(QString()), (QStringList{u"Hotel Köln"_s, u"Late"_s, u"Tankstelle"_s}));
        // The period and the search words both apply.
        QCOMPARE(archive.search(u"hotel"_s), QStringList{u"Hotel Köln"_s});

        // A record without a document date is not in any period.
        archive.addRecord(archive.belege, u"undated"_s)->setFieldValue(VelloraDocument::FileDate, QVariant());
        // The reset lets the new undated record take part in the search.
        archive.popover.applyReset();
        archive.popover.setFilterPeriod(true);
        QVERIFY(!archive.search(QString()).contains(u"undated"_s));
    }

    void kindIsMatchedWithWildcards()
    {
        Archive archive;
        archive.popover.setFilterKind(true);
        // The kind must match the whole file kind, so PDF* needs its star and plain JPEG finds
        // nothing.
        archive.popover.setFileKind(u"PDF*"_s);
        QCOMPARE(archive.search(u"markt"_s), QStringList{u"Cafe\u0301 am Markt"_s});
        archive.popover.setFileKind(u"JPEG image"_s);
        QCOMPARE(archive.search(QString()), QStringList{u"Tankstelle"_s});
        archive.popover.setFileKind(u"JPEG"_s);
        QCOMPARE(archive.search(QString()), QStringList());
    }

    // The folded texts are kept between searches; a record changed since, through any setter,
    // is found by its new text and no longer by its old one.
    void changedRecordsAreSearchedAfresh()
    {
        Archive archive;
        QCOMPARE(archive.search(u"tankstelle"_s), QStringList{u"Tankstelle"_s});
        const auto tank = archive.belege->documents().at(0);
        tank->setTitle(u"Waschanlage"_s);
        QCOMPARE(archive.search(u"tankstelle"_s), QStringList());
        QCOMPARE(archive.search(u"waschanlage"_s), QStringList{u"Waschanlage"_s});
        // Setting the tags by key, instead of through setTags, is also seen by the next search.
        tank->setValue(u"tags", QStringList{u"Kfz"_s});
        QCOMPARE(archive.search(u"kfz"_s), QStringList{u"Waschanlage"_s});

        // A record added after the reset shows only after the next reset.
        archive.addRecord(archive.belege, u"Kfz-Steuer"_s);
        // Kfz-Steuer is not searched yet because it was added after the last reset.
        QCOMPARE(archive.search(u"kfz"_s), QStringList{u"Waschanlage"_s});
        archive.popover.applyReset();
        QCOMPARE(archive.search(u"kfz"_s), (QStringList{u"Kfz-Steuer"_s, u"Waschanlage"_s}));
    }

    void resetStartsOverAndKeepsNoFilter()
    {
        Archive archive;
        archive.popover.setFilterKind(true);
        archive.popover.setFileKind(u"JPEG image"_s);
        archive.popover.setFilterPeriod(true);
        archive.search(u"tank"_s);
        // The predicate is non-null once a search with conditions has run.
        QVERIFY(archive.popover.predicate());
        archive.popover.setSelectedResult(archive.popover.arrangedObjects().constFirst());
        QVERIFY(archive.popover.selectedResult());

        // Without any condition the filter goes; the last condition stays on record.
        archive.popover.setFilterKind(false);
        archive.popover.setFilterPeriod(false);
        QCOMPARE(archive.search(QString()).size(), 4);
        QVERIFY(archive.popover.predicate());

        // QSignalSpy::wait returns true only for a signal emitted while it waits. Passing
        // therefore shows that arrangedObjectsChanged comes after resetArrayAndFilter returns.
        QSignalSpy changed(&archive.popover, &SearchPopover::arrangedObjectsChanged);
        archive.popover.resetArrayAndFilter();
        QVERIFY(changed.wait());
        QVERIFY(!archive.popover.predicate());
        QVERIFY(!archive.popover.filterKind());
        QVERIFY(!archive.popover.filterPeriod());
        QVERIFY(archive.popover.searchText().isEmpty());
        QVERIFY(!archive.popover.selectedResult());
        QCOMPARE(archive.popover.arrangedObjects().size(), 4);
    }

    void resultsFollowTheSortKeyOfTheDocumentsList()
    {
        Archive archive;
        // The popover takes its order from the given sort descriptor, and with it the results come
        // by title.
        archive.popover.popoverViewActions(SortDescriptor::forSortOrder(5, true));
        QStringList ordered;
        for (const auto &record : archive.popover.arrangedObjects())
            ordered.append(record->title());
        QCOMPARE(ordered,
                 (QStringList{u"Cafe\u0301 am Markt"_s, u"Hotel Köln"_s, u"Late"_s, u"Tankstelle"_s}));

        // Narrowed and widened again, and after a reset, the results keep that order.
        const auto titles = [&archive] {
            QStringList shown;
            for (const auto &record : archive.popover.arrangedObjects())
                shown.append(record->title());
            return shown;
        };
        archive.search(u"t"_s);
        QStringList narrowed = titles();
        QVERIFY(!narrowed.isEmpty());
        QStringList inOrder = ordered;
        // This keeps the full order but only the titles shown after narrowing. The compare then
        // checks that the narrowed list is that same order with entries left out.
        inOrder.removeIf([&narrowed](const QString &title) { return !narrowed.contains(title); });
        QCOMPARE(narrowed, inOrder);
        archive.search(QString());
        QCOMPARE(titles(), ordered);
        archive.popover.applyReset();
        QCOMPARE(titles(), ordered);
    }

    void choosingAResultShowsItInItsGroup()
    {
        Archive archive;
        QSignalSpy chosen(&archive.popover, &SearchPopover::searchResultChosen);
        // With no result selected, choosing does nothing, and moveUp: is reported as not handled.
        archive.popover.selectSearchResult();
        QVERIFY(!archive.popover.controlTextViewDoCommandBySelector(u"moveUp:"));
        QCOMPARE(chosen.size(), 0);

        archive.search(u"hotel"_s);
        archive.popover.setSelectedResult(archive.popover.arrangedObjects().constFirst());
        // Return on a selected result is handled and emits searchResultChosen with the record as
        // its first argument.
        QVERIFY(archive.popover.controlTextViewDoCommandBySelector(u"insertNewline:"));
        QCOMPARE(chosen.size(), 1);
        const auto record = chosen.at(0).at(0).value<std::shared_ptr<VelloraDocument>>();

        FakeSearchSelectionUi ui;
        SearchResultSelection selection(archive.document, ui);
        selection.selectSearchResultForVelloraDocument(record);
        // The selection is carried out later, not inside the call. QTRY waits for the group, then
        // the record, then closing and reselecting.
        QVERIFY(ui.calls.isEmpty());
        QTRY_COMPARE(ui.calls,
                     (QStringList{u"group Reisen"_s, u"record Hotel Köln"_s, u"close"_s, u"reselect"_s}));
    }

    void aResultWhoseGroupWasDeletedSelectsNothing()
    {
        Archive archive;
        const auto record = archive.reisen->documents().constFirst();
        // The container keeps only Belege, and the fixture drops its own reference to Reisen, so
        // the Hotel record's group is gone.
        archive.document.container()->setGroups({archive.belege});
        archive.reisen.reset();

        FakeSearchSelectionUi ui;
        SearchResultSelection selection(archive.document, ui);
        selection.selectSearchResultForVelloraDocument(record);
        // No group or record is selected, but the popover is still closed and the documents are
        // reselected.
        QTRY_COMPARE(ui.calls, (QStringList{u"close"_s, u"reselect"_s}));
    }
};

QTEST_GUILESS_MAIN(TestSearchPopover)
#include "tst_searchpopover.moc"
