/*
 * Checks two completion paths. MainView collects every tag used across all groups and offers
 * completions for typed text. AutocompleteFilter narrows a fixed list of combo box entries to
 * those beginning with the current value. Both tests are table-driven, with one row per typed
 * value.
 */
#include "fakemainviewui.h"
#include "searchfixture.h"

#include "manage/autocompletefilter.h"
#include "manage/mainview.h"
#include "manage/tagcompletion.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestTagCompletion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tagsAreCollectedOnceAndCompleted_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("completions");

        // Tag matching keeps case: "T" finds Tax and Travel but not tax.
        QTest::newRow("capital T") << u"T"_s << QStringList{u"Tax"_s, u"Travel"_s};
        // A tag that equals the typed text exactly is left out, so typing "tax" offers nothing.
        QTest::newRow("the tag itself is not offered") << u"tax"_s << QStringList();
        QTest::newRow("case as typed") << u"ta"_s << QStringList{u"tax"_s};
        // With nothing typed every tag is offered, in the order allTags() gives them.
        QTest::newRow("nothing typed")
            << QString() << QStringList{u"Tax"_s, u"tax"_s, u"Travel"_s, u"Ümlaut"_s};
        QTest::newRow("no such tag") << u"x"_s << QStringList();
    }

    void tagsAreCollectedOnceAndCompleted()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, completions);

        SearchFixture fixture;
        const auto first = fixture.addGroup(u"A"_s);
        const auto second = fixture.addGroup(u"B"_s);
        // Tax is used on two records and Travel on two, yet allTags() lists each of them once.
        fixture.addRecord(first, u"1"_s)->setTags({u"Travel"_s, u"Tax"_s});
        fixture.addRecord(first, u"2"_s)->setTags({u"Ümlaut"_s, u"Tax"_s});
        fixture.addRecord(second, u"3"_s)->setTags({u"tax"_s, u"Travel"_s});

        FakeMainViewUi ui;
        MainView mainView(fixture.document, ui);
        // Tax and tax are two tags that compare equal; the first used comes first.
        QCOMPARE(mainView.allTags(), (QStringList{u"Tax"_s, u"tax"_s, u"Travel"_s, u"Ümlaut"_s}));
        qsizetype selected = -1;
        // Only the returned list is checked here, not the selected index.
        QCOMPARE(mainView.tokenFieldCompletionsForSubstring(typed, 0, &selected), completions);
    }

    void comboBoxNarrowsToEntriesBeginningWithTheValue_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QStringList>("filtered");

        const QStringList all = {u"PDF document"_s, u"PNG image"_s, u"pdf"_s, u"JPEG image"_s};
        // Matching ignores case and shorter entries come first: "pdf" (3 characters) comes before
        // "PDF document" (12).
        QTest::newRow("ignoring case, shortest first")
            << QVariant(u"pd"_s) << QStringList{u"pdf"_s, u"PDF document"_s};
        // Sorted by length, 3 < 9 < 12 gives pdf, PNG image, PDF document; JPEG image does not
        // begin with p.
        QTest::newRow("one letter") << QVariant(u"p"_s)
                                    << QStringList{u"pdf"_s, u"PNG image"_s, u"PDF document"_s};
        QTest::newRow("no entry") << QVariant(u"x"_s) << QStringList();
        // An empty text, a value that is not text and a null value each bring back the full list
        // in its original order.
        QTest::newRow("empty text") << QVariant(QString()) << all;
        QTest::newRow("no text") << QVariant(42) << all;
        QTest::newRow("nothing") << QVariant() << all;
    }

    void comboBoxNarrowsToEntriesBeginningWithTheValue()
    {
        QFETCH(QVariant, value);
        QFETCH(QStringList, filtered);

        AutocompleteFilter filter({u"PDF document"_s, u"PNG image"_s, u"pdf"_s, u"JPEG image"_s});
        // Narrowing to "j" first shows that each setValue filters the full list afresh rather than
        // the last result; allItems stays at four throughout.
        filter.setValue(u"j"_s);
        filter.setValue(value);
        QCOMPARE(filter.filteredItems(), filtered);
        QCOMPARE(filter.allItems().size(), 4);
    }
};

QTEST_MAIN(TestTagCompletion)
#include "tst_tagcompletion.moc"
