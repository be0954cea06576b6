/*
 * Checks searchFolded, which turns text into a folded byte string for search. The folding lowers
 * case fully, drops combining marks and unifies compatible letters. The rows also check that the
 * Latin-1 table agrees with the full path. A second part checks SubstringFinder against
 * std::string::find on random short texts, and against a needle put at every position in texts of
 * up to 99 bytes.
 */
#include "values/searchfolding.h"
#include "values/substringfinder.h"

#include <QRandomGenerator>
#include <QTest>

using namespace Qt::StringLiterals;

class TestSearchFolding : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Texts that the search must treat as equal fold to the same bytes.
    void equivalentTextsFoldAlike_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("folded");

        QTest::newRow("ascii case") << u"Rechnung 2024"_s << u"rechnung 2024"_s;
        QTest::newRow("precomposed") << u"Café MÜLLER"_s << u"cafe muller"_s;
        // The same words as the row before, with separate combining marks; both must give
        // identical bytes.
        QTest::newRow("decomposed") << u"Cafe\u0301 MU\u0308LLER"_s << u"cafe muller"_s;
        QTest::newRow("two marks on one letter") << u"a\u0323\u0302"_s << u"a"_s;
        // Full case folding makes ß and capital ẞ into "ss", so all three spellings match.
        QTest::newRow("sharp s folds fully") << u"Straße STRASSE \u1E9E"_s << u"strasse strasse ss"_s;
        QTest::newRow("micro sign") << u"µ"_s << u"μ"_s;
        QTest::newRow("dotted capital I") << u"İstanbul"_s << u"istanbul"_s;
        QTest::newRow("Kelvin sign") << u"\u212A"_s << u"k"_s;
        // A lone combining mark folds to nothing, not to an empty base letter.
        QTest::newRow("mark alone") << u"\u0301"_s << QString();
        QTest::newRow("latin-1 before a non-latin-1 letter") << u"Ä€Ö"_s << u"a€o"_s;
        // Letters outside the basic plane and emoji pass through unchanged; the mathematical bold
        // A is not lowered.
        QTest::newRow("beyond the basic plane") << u"𝐀x\U0001F600"_s << u"𝐀x\U0001F600"_s;
        // NUL is kept as a character, and the B after it is still lowered.
        QTest::newRow("NUL kept") << u"a\u0000B"_s << u"a\u0000b"_s;
    }

    void equivalentTextsFoldAlike()
    {
        QFETCH(QString, text);
        QFETCH(QString, folded);
        QCOMPARE(QString::fromStdString(searchFolded(text)), folded);
    }

    // Latin-1 characters take a table, others a full pass: both must agree character by character,
    // also with a combining mark after the character.
    void latin1TableAgreesWithTheFullPass()
    {
        // Starts at 1; NUL is covered by the data row above.
        for (char16_t c = 1; c < 256; ++c) {
            const QString alone(QChar{c});
            // U+2060 (word joiner) is no Latin-1 character, so the same character goes the full way.
            const std::string tableWay = searchFolded(alone);
            const std::string fullWay = searchFolded(QString(alone + u"\u2060"_s));
            // Folding is expected to work character by character: the pair must fold to the lone
            // character's result followed by the joiner's own result.
            QCOMPARE(fullWay, tableWay + searchFolded(u"\u2060"_s));
            // A following acute accent is dropped, so it must not change the letter's result from
            // the table.
            QCOMPARE(searchFolded(QString(alone + u"\u0301"_s)), tableWay);
        }
    }

    void finderAgreesWithPlainSearch()
    {
        // Fixed seed, so each run checks the same 3000 cases and any failure repeats.
        QRandomGenerator random(7);
        // Few distinct bytes make many partial matches; lengths cross the sixteen-byte blocks.
        for (int round = 0; round < 3000; ++round) {
            std::string text(random.bounded(70), 'a');
            for (char &c : text)
                c = "abc\0"[random.bounded(4)];
            // Needles of 1 to 5 bytes; text lengths 0 to 69 include texts shorter than the needle.
            std::string needle(random.bounded(1, 6), 'a');
            for (char &c : needle)
                c = "abc\0"[random.bounded(4)];
            // std::string::find is the reference: the finder must report a match exactly when find
            // does.
            QCOMPARE(SubstringFinder(needle).occursIn(text), text.find(needle) != std::string::npos);
        }
    }

    void finderFindsTheNeedleAtEveryPlace()
    {
        const std::string needle = "rechnung";
        for (size_t length = needle.size(); length < 100; ++length) {
            for (size_t at = 0; at + needle.size() <= length; ++at) {
                // Filling with 'r', the needle's first letter, gives a possible start at every
                // position.
                std::string text(length, 'r');
                text.replace(at, needle.size(), needle);
                QVERIFY(SubstringFinder(needle).occursIn(text));
                // Changing the needle's last byte leaves no copy of it, since the rest of the text
                // is only 'r'.
                text[at + needle.size() - 1] = 'x';
                QVERIFY(!SubstringFinder(needle).occursIn(text));
            }
        }
        // An empty needle counts as found, even in empty text.
        QVERIFY(SubstringFinder("").occursIn(""));
        // A needle longer than the text is never found.
        QVERIFY(!SubstringFinder("ab").occursIn("a"));
    }
};

QTEST_GUILESS_MAIN(TestSearchFolding)
#include "tst_searchfolding.moc"
