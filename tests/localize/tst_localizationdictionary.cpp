/*
 * Tests the shared localization dictionary: it is created once even when first requested from
 * several threads at the same time, takes its language from the preferred languages, looks up base
 * strings in its table, and reloads that table from the installed file. All tests share the one
 * instance, so lookup restores the table it replaced, and initTestCase writes the language
 * preference before the first use.
 */
#include "localize/localizationdictionary.h"
#include "localize/localizedstring.h"

#include <QFileInfo>
#include <QSettings>
#include <QTest>

#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

class TestLocalizationDictionary : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The language is chosen at first use, so the preference must be in place before.
        QSettings settings(u"Halvyn"_s, u"Vellora"_s);
        settings.setValue(u"AppleLanguages"_s, QStringList{u"de-AT"_s, u"en"_s});
        settings.sync();
    }

    void sharedInstanceIsCreatedOnceAcrossThreads()
    {
        // Eight threads race for the first call, and each stores the instance it received.
        std::vector<KVLocalizationDictionary *> seen(8, nullptr);
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < seen.size(); ++i)
            threads.emplace_back(
                [&seen, i] { seen[i] = KVLocalizationDictionary::sharedLocalizationDictionary(); });
        for (std::thread &thread : threads)
            thread.join();
        for (KVLocalizationDictionary *instance : seen)
            QCOMPARE(instance, KVLocalizationDictionary::sharedLocalizationDictionary());
        // The instance's QObject thread is the test's main thread, whichever thread made the first
        // call.
        QCOMPARE(KVLocalizationDictionary::sharedLocalizationDictionary()->thread(),
                 QThread::currentThread());
    }

    void languageComesFromThePreferredLanguages()
    {
        // "de-AT", the first preference, reduces to "de".
        QCOMPARE(KVLocalizationDictionary::sharedLocalizationDictionary()->language(), u"de"_s);
    }

    void lookup_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("expected");

        QTest::newRow("translated") << u"Cancel"_s << u"Abbrechen"_s;
        // An empty translation falls back to the base string, just as a missing one does.
        QTest::newRow("empty text shows the base") << u"OK"_s << u"OK"_s;
        QTest::newRow("missing shows the base") << u"NOT_IN_THE_TABLE"_s << u"NOT_IN_THE_TABLE"_s;
        QTest::newRow("empty base") << QString() << QString();
        QTest::newRow("lookup is case-sensitive") << u"cancel"_s << u"cancel"_s;
    }

    void lookup()
    {
        QFETCH(QString, base);
        QFETCH(QString, expected);
        KVLocalizationDictionary *dictionary = KVLocalizationDictionary::sharedLocalizationDictionary();
        // The shared table is saved and put back afterwards, so the following tests see the
        // installed table.
        const LocalizationTable saved = dictionary->localizationDictionary();
        dictionary->setLocalizationDictionary({{u"Cancel"_s, u"Abbrechen"_s}, {u"OK"_s, QString()}});

        QCOMPARE(localizedString(base), expected);
        QCOMPARE(dictionary->localizedStringForDictionaryString(base), expected);
        dictionary->setLocalizationDictionary(saved);
    }

    void reloadReadsTheInstalledFileForTheCurrentLanguage()
    {
        KVLocalizationDictionary *dictionary = KVLocalizationDictionary::sharedLocalizationDictionary();
        const QString path = KVLocalizationDictionary::dictionaryFilePath();
        QVERIFY2(QFileInfo(path).isFile(), qPrintable(path));

        dictionary->setLocalizationDictionary({{u"stale"_s, u"veraltet"_s}});
        // Reloading replaces the whole table, so the planted "stale" entry must be gone, and the
        // result must equal reading the file directly for "de".
        dictionary->reloadLocalizationDictionary();
        const LocalizationTable reloaded = dictionary->localizationDictionary();
        QCOMPARE(reloaded, localizationTableFromFile(path, u"de"_s));
        QVERIFY(!reloaded.contains(u"stale"_s));
    }
};

QTEST_GUILESS_MAIN(TestLocalizationDictionary)
#include "tst_localizationdictionary.moc"
