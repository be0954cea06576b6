/*
 * Checks how the list of preferred languages is reduced to one dictionary language, where that
 * list comes from, and how a code is named in full. The rows trace the reduction: only the first
 * preference counts, a region is dropped while a script is kept, old-style names map to codes,
 * four-part tags stay whole, and an empty list gives "en".
 */
#include "localize/languagechoice.h"

#include <QSettings>
#include <QTest>

using namespace Qt::StringLiterals;

class TestLanguageChoice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void languageForPreferredLanguages_data()
    {
        QTest::addColumn<QStringList>("preferred");
        QTest::addColumn<QString>("language");

        QTest::newRow("language and region") << QStringList{u"de-DE"_s, u"en"_s} << u"de"_s;
        QTest::newRow("language, script and region") << QStringList{u"zh-Hans-CN"_s} << u"zh-Hans"_s;
        QTest::newRow("plain code") << QStringList{u"en"_s} << u"en"_s;
        QTest::newRow("old-style name") << QStringList{u"German"_s} << u"de"_s;
        QTest::newRow("old-style Norwegian") << QStringList{u"Norwegian"_s} << u"nb"_s;
        QTest::newRow("Brazilian Portuguese") << QStringList{u"pt-BR"_s} << u"pt"_s;
        QTest::newRow("four parts stay whole") << QStringList{u"a-b-c-d"_s} << u"a-b-c-d"_s;
        QTest::newRow("language without column") << QStringList{u"ja-JP"_s} << u"ja"_s;
        QTest::newRow("no preference") << QStringList{} << u"en"_s;
        QTest::newRow("only the first counts") << QStringList{u"fr"_s, u"de"_s} << u"fr"_s;
    }

    void languageForPreferredLanguages()
    {
        QFETCH(QStringList, preferred);
        QFETCH(QString, language);
        QCOMPARE(::languageForPreferredLanguages(preferred), language);
    }

    void preferredLanguagesComeFromTheSettingWhenSet()
    {
        // The program's own settings scope; the test sets the key, and then removes it so the
        // system fallback can be seen.
        QSettings settings(u"Halvyn"_s, u"Vellora"_s);
        settings.setValue(u"AppleLanguages"_s, QStringList{u"sv-SE"_s, u"en"_s});
        settings.sync();
        QCOMPARE(preferredLanguages(), (QStringList{u"sv-SE"_s, u"en"_s}));

        settings.remove(u"AppleLanguages"_s);
        settings.sync();
        // Without the setting, the list is the system's UI languages with "C" removed.
        QStringList system = QLocale::system().uiLanguages();
        system.removeAll(u"C"_s);
        QCOMPARE(preferredLanguages(), system);
    }

    void fullLanguageForLanguage_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");

        QTest::newRow("sv") << u"sv"_s << u"Swedish"_s;
        QTest::newRow("de") << u"de"_s << u"German"_s;
        QTest::newRow("nb") << u"nb"_s << u"Norwegian"_s;
        QTest::newRow("unknown code") << u"xx"_s << u"Unknown"_s;
        // Only codes are accepted; a full name, an unknown code or an empty string gives
        // "Unknown".
        QTest::newRow("name instead of code") << u"German"_s << u"Unknown"_s;
        QTest::newRow("empty") << QString() << u"Unknown"_s;
    }

    void fullLanguageForLanguage()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QCOMPARE(::fullLanguageForLanguage(code), name);
    }
};

QTEST_GUILESS_MAIN(TestLanguageChoice)
#include "tst_languagechoice.moc"
