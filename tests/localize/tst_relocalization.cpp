/*
 * Tests the relocalization helpers: localizeText stores the first text shown under a key on a
 * QObject and from then on translates that stored base through the shared dictionary. baseText
 * reads the stored base, setBaseText replaces it, and indexedKey builds numbered keys from a
 * format. subscribe runs a callback at once and again at each retranslate signal while its object
 * lives. init gives each test a two-entry table, and useTable swaps the table and announces it the
 * way a rebuilt dictionary would.
 */
#include "localize/localizationdictionary.h"
#include "localize/relocalization.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace relocalization;

namespace {

KVLocalizationDictionary &dictionary()
{
    return *KVLocalizationDictionary::sharedLocalizationDictionary();
}

void useTable(const LocalizationTable &table)
{
    // The table is set before the signal, so subscribers that run on the signal already see the
    // new texts.
    dictionary().setLocalizationDictionary(table);
    Q_EMIT dictionary().HALVYNLINGUETTESTNF();
}

} // namespace

class TestRelocalization : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { useTable({{u"MENU_FILE"_s, u"File"_s}, {u"MENU_QUIT"_s, u"Quit"_s}}); }

    void aTextIsTranslatedFromTheBaseItFirstShowed_data()
    {
        QTest::addColumn<QStringList>("shownBeforeEachCall");
        QTest::addColumn<QString>("storedBase");
        QTest::addColumn<QString>("result");
        QTest::newRow("first call captures the base")
            << QStringList{u"MENU_FILE"_s} << u"MENU_FILE"_s << u"File"_s;
        // Later calls see the translation on screen, or a text set meanwhile: the base stays.
        QTest::newRow("never from a translation")
            << QStringList{u"MENU_FILE"_s, u"File"_s} << u"MENU_FILE"_s << u"File"_s;
        QTest::newRow("never from a later text")
            << QStringList{u"MENU_FILE"_s, u"MENU_QUIT"_s} << u"MENU_FILE"_s << u"File"_s;
        QTest::newRow("a base without a text shows itself")
            << QStringList{u"NOT_IN_THE_TABLE"_s} << u"NOT_IN_THE_TABLE"_s << u"NOT_IN_THE_TABLE"_s;
        // An empty text is stored and returned as a base; a null text is not stored, so the base
        // stays null.
        QTest::newRow("an empty text is present") << QStringList{u""_s} << u""_s << u""_s;
        QTest::newRow("an absent text is left alone") << QStringList{QString()} << QString() << QString();
    }

    void aTextIsTranslatedFromTheBaseItFirstShowed()
    {
        QFETCH(QStringList, shownBeforeEachCall);
        QFETCH(QString, storedBase);
        QFETCH(QString, result);
        QObject element;
        QString answer;
        for (const QString &shown : shownBeforeEachCall)
            answer = localizeText(element, stringKey, shown);
        QCOMPARE(answer, result);
        // QString treats null and empty as equal, so nullness is checked separately to tell the
        // last two rows apart.
        QCOMPARE(answer.isNull(), result.isNull());
        QCOMPARE(baseText(element, stringKey), storedBase);
        QCOMPARE(baseText(element, stringKey).isNull(), storedBase.isNull());
    }

    void aRebuiltTableTakesEffectOnceAndStays()
    {
        QObject element;
        QCOMPARE(localizeText(element, stringKey, u"MENU_FILE"_s), u"File"_s);
        useTable({{u"MENU_FILE"_s, u"Datei"_s}});
        // The element still shows File, but the stored base MENU_FILE is looked up in the new
        // table, giving Datei.
        QCOMPARE(localizeText(element, stringKey, u"File"_s), u"Datei"_s);
        QCOMPARE(localizeText(element, stringKey, u"Datei"_s), u"Datei"_s);
    }

    void eachKeyHoldsABaseOfItsOwn()
    {
        QObject element;
        localizeText(element, stringKey, u"MENU_FILE"_s);
        localizeText(element, tooltipKey, u"MENU_QUIT"_s);
        const QByteArray twelfth = indexedKey(labelFormat, 12);
        // The format with 12 yields the key shown here; index 1 was never used, so its base is
        // null.
        QCOMPARE(twelfth, QByteArray("_oldBaseLabel_12"));
        localizeText(element, twelfth.constData(), u"MENU_QUIT"_s);
        QCOMPARE(baseText(element, stringKey), u"MENU_FILE"_s);
        QCOMPARE(baseText(element, tooltipKey), u"MENU_QUIT"_s);
        QCOMPARE(baseText(element, twelfth.constData()), u"MENU_QUIT"_s);
        QVERIFY(baseText(element, indexedKey(labelFormat, 1).constData()).isNull());
        // A base given in code replaces the captured one.
        QCOMPARE(setBaseText(element, stringKey, u"MENU_QUIT"_s), u"Quit"_s);
        QCOMPARE(localizeText(element, stringKey, u"Quit"_s), u"Quit"_s);
    }

    void aSubscriberTranslatesNowAndAtEachAnnouncementWhileItLives()
    {
        int runs = 0;
        auto element = std::make_unique<QObject>();
        subscribe(*element, [&runs] { ++runs; });
        // subscribe calls the callback once right away, then once per announcement.
        QCOMPARE(runs, 1);
        Q_EMIT dictionary().HALVYNLINGUETTESTNF();
        QCOMPARE(runs, 2);
        element.reset();
        Q_EMIT dictionary().HALVYNLINGUETTESTNF();
        // After the element is destroyed the callback no longer runs, so it must not outlive the
        // captured counter.
        QCOMPARE(runs, 2);
    }
};

QTEST_GUILESS_MAIN(TestRelocalization)
#include "tst_relocalization.moc"
