/*
 * Tests LocalizerEditor, which reads an installed dictionary and the user's own copy, filters and
 * edits the texts of one language, reports progress, saves the edited language to the user's copy,
 * exports, and retranslates the running application through the shared KVLocalizationDictionary.
 * initTestCase writes the fixture into a temporary folder and sets a German language preference.
 * init deletes the user's copy and reloads the shared dictionary before every test, because many
 * tests write that file. Saved and exported files are checked with Python's plistlib as an
 * independent reader, which hands them back as JSON.
 */
#include "../manage/smalldisk.h"
#include "localize/formatplaceholders.h"
#include "localize/localizationdictionary.h"
#include "localize/localizedstring.h"
#include "localize/localizereditor.h"
#include "values/searchfolding.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty bytes, so callers cannot tell a missing file
    // from an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The installed dictionary of the tests: two items share a base, one text has a placeholder,
// one is untranslated and one is translated with a single character.
QByteArray installedDictionary()
{
    // The path is fixed at build time from VELLORA_SOURCE_DIR, so the fixture is read from the
    // source tree; if it is absent, the tests get empty bytes.
    return readFile(
        QStringLiteral(VELLORA_SOURCE_DIR "/tests/fixtures/localize/editordictionary.linguetdoc"));
}
bool writeFile(const QString &path, const QByteArray &bytes)
{
    // Creates the parent folder first, since the user's copy may live in a folder that does not
    // exist yet; Truncate makes sure a shorter content fully replaces a longer one.
    QDir().mkpath(path.section(u'/', 0, -2));
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool foldedContains(const QString &text, const QString &word)
{
    // Folds both sides with searchFolded before searching, which is why the filter rows match
    // "resume" and "FÜR" regardless of case and diacritics.
    return searchFolded(text).find(searchFolded(word)) != std::string::npos;
}

QStringList basesAt(const LocalizerEditor &editor, const QList<qsizetype> &indexes)
{
    // Maps indexes to base texts so filter expectations read as words; a base shared by two items,
    // such as Cancel, appears once for each index.
    QStringList bases;
    for (qsizetype index : indexes)
        bases.append(editor.words().at(index).base);
    return bases;
}

// The file as Python's plistlib reads it, handed back as JSON; an empty object when it does not read.
QJsonObject readWithPlistlib(const QString &path)
{
    QProcess python;
    // Runs python3 with the file path as its argument; if the process cannot start, takes longer
    // than 60 seconds or exits non-zero, the result is an empty object, and tests that expect keys
    // then fail.
    python.start(u"python3"_s, {u"-c"_s,
                                u"import json, plistlib, sys\n"
                                "with open(sys.argv[1], 'rb') as f:\n"
                                "    print(json.dumps(plistlib.load(f)))\n"_s,
                                path});
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

} // namespace

class TestLocalizerEditor : public QObject
{
    Q_OBJECT

private:
    // Holds the installed copy and the export outputs for the whole test case; it is removed when
    // the test object is destroyed.
    QTemporaryDir m_dir;
    QString m_installed;

    // The user's own copy, which tests delete, write and inspect directly.
    QString ownPath() const { return dictionaryfile::userFilePath(); }
    // Each call builds a fresh German editor, which reads the user's copy if one exists at that
    // moment.
    LocalizerEditor editor() const { return LocalizerEditor(m_installed, u"de"_s); }

private Q_SLOTS:
    void initTestCase()
    {
        // Stores a de-DE language preference under the application's settings; the later checks
        // expect German texts and the language name German from the shared dictionary.
        QSettings settings(u"Halvyn"_s, u"Vellora"_s);
        settings.setValue(u"AppleLanguages"_s, QStringList{u"de-DE"_s});
        settings.sync();
        QVERIFY(m_dir.isValid());
        m_installed = m_dir.filePath(u"LocalizationDictionary.linguetdoc"_s);
        QVERIFY(writeFile(m_installed, installedDictionary()));
    }

    void init()
    {
        // The copy must be removed before the reload, so the shared dictionary holds only the
        // installed texts when each test starts.
        QFile::remove(ownPath());
        KVLocalizationDictionary::sharedLocalizationDictionary()->reloadLocalizationDictionary();
    }

    void loadsEveryItemInFileOrder()
    {
        const LocalizerEditor words = editor();
        QCOMPARE(words.appName(), u"Vellora"_s);
        QCOMPARE(words.language(), u"German"_s);
        QCOMPARE(words.userDictionaryProblem(), dictionaryfile::Problem::None);
        QCOMPARE(words.words().size(), 7);
        const LocalizerWord &title = words.words().at(2);
        QCOMPARE(title.base, u"Linguet for %@"_s);
        QCOMPARE(title.english, u"Linguet for %@"_s);
        QCOMPARE(title.localization, u"Linguet für %@"_s);
        QCOMPARE(title.kind, 1);
        QCOMPARE(title.description, u"Window title."_s);
        QCOMPARE(title.comment, u"note"_s);
        // The seventh item has no German text, so its localization is null and not merely empty.
        QVERIFY(words.words().at(6).localization.isNull());
    }

    void missingDictionaryGivesAnEmptyListAndNothingToSave()
    {
        LocalizerEditor words(m_dir.filePath(u"absent.linguetdoc"_s), u"de"_s);
        QVERIFY(words.words().isEmpty());
        QCOMPARE(words.percent(), 0);
        QString error;
        // With no installed dictionary there is nothing to save, so saving fails with a message
        // and creates no user copy.
        QVERIFY(!words.saveDataForTesting(&error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(ownPath()));
    }

    void filter_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("kindIndex");
        QTest::addColumn<QStringList>("expected");

        // All seven bases in file order, Cancel twice; with kindIndex 0 no kind filter applies, as
        // the "nothing" row shows.
        const QStringList all{u"OK"_s,     u"Cancel"_s, u"Linguet for %@"_s,    u"MENU_SAVE"_s,
                              u"Cancel"_s, u"SEARCH"_s, u"about %.0lf%% done"_s};
        QTest::newRow("nothing") << QString() << 0 << all;
        QTest::newRow("only blanks") << u"   "_s << 0 << all;
        QTest::newRow("one word in the base") << u"menu"_s << 0 << QStringList{u"MENU_SAVE"_s};
        QTest::newRow("in the English text, without diacritics")
            << u"resume"_s << 0 << QStringList{u"MENU_SAVE"_s};
        QTest::newRow("in the translation, ignoring case")
            << u"FÜR"_s << 0 << QStringList{u"Linguet for %@"_s};
        // Each word may match a different field of the same item: "linguet" matches the base and
        // "für" matches the translation.
        QTest::newRow("two words over runs of blanks, each in another field")
            << u"  linguet   für "_s << 0 << QStringList{u"Linguet for %@"_s};
        // No single item holds both words, so nothing is listed.
        QTest::newRow("every word must occur") << u"linguet cancel"_s << 0 << QStringList{};
        QTest::newRow("kind filter alone: third entry is kind 1")
            << QString() << 2 << QStringList{u"Linguet for %@"_s, u"MENU_SAVE"_s};
        QTest::newRow("kind filter with a search") << u"abbrechen"_s << 3 << QStringList{u"Cancel"_s};
        // "menu" matches MENU_SAVE, but kind index 1 excludes it.
        QTest::newRow("kind filter with a search elsewhere") << u"menu"_s << 1 << QStringList{};
    }

    void filter()
    {
        QFETCH(QString, search);
        QFETCH(int, kindIndex);
        QFETCH(QStringList, expected);
        const LocalizerEditor words = editor();
        QCOMPARE(basesAt(words, words.filteredIndexes(search, kindIndex, foldedContains)), expected);
    }

    // Runs of blanks shrink to one, and blanks at either end are removed; a blank-only text gives
    // an empty result.
    void searchTextIsNormalized_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("runs of blanks") << u"a    b  c"_s << u"a b c"_s;
        QTest::newRow("one leading and trailing blank go") << u"   a   "_s << u"a"_s;
        QTest::newRow("blank only") << u" "_s << QString();
    }

    void searchTextIsNormalized()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(LocalizerEditor::normalizedSearchText(text), expected);
    }

    void progressCountsTextsLongerThanOneCharacter()
    {
        LocalizerEditor words = editor();
        // OK, both Cancel and the title are translated; "S" is one character, two have no text.
        QCOMPARE(words.percent(), 57);
        words.setLocalization(0, QString());
        QCOMPARE(words.percent(), 42);
        // The text comes from the running application's (German) dictionary.
        QCOMPARE(words.calculationString(), u"etwa 42% erledigt"_s);
    }

    void savingWithoutEditsWritesNothing()
    {
        LocalizerEditor words = editor();
        // Saving with no edits succeeds but writes no file; only after an edit does saving create
        // the copy and clear hasEdits.
        QVERIFY(words.saveData());
        QVERIFY(!QFile::exists(ownPath()));
        words.setLocalization(0, u"Gut"_s);
        QVERIFY(words.hasEdits());
        QVERIFY(words.saveData());
        QVERIFY(!words.hasEdits());
        QVERIFY(QFile::exists(ownPath()));
    }

    void itemsWithTheSameBaseAreEditedTogether()
    {
        LocalizerEditor words = editor();
        // Items 1 and 4 share the base Cancel, so editing item 4 also changes item 1, and both
        // indexes are returned.
        QCOMPARE(words.setLocalization(4, u"Abbruch"_s), (QList<qsizetype>{1, 4}));
        QCOMPARE(words.words().at(1).localization, u"Abbruch"_s);
        // Setting the text it already has changes nothing, so no index is returned.
        QCOMPARE(words.setLocalization(1, u"Abbruch"_s), QList<qsizetype>{});
        QVERIFY(words.saveData());

        const QJsonArray items = readWithPlistlib(ownPath()).value(u"baseItems").toArray();
        QCOMPARE(items.at(1).toObject().value(u"de").toString(), u"Abbruch"_s);
        QCOMPARE(items.at(4).toObject().value(u"de").toString(), u"Abbruch"_s);
    }

    void savingChangesOnlyTheEditedLanguage()
    {
        LocalizerEditor words = editor();
        const QString longText(10000, u'x');
        // Hebrew letters with a placeholder and right-to-left embedding marks, to check that such
        // text survives the round trip.
        const QString rightToLeft = u"\u05D1\u05D9\u05D8\u05D5\u05DC %@ \u202Bok\u202C"_s;
        words.setLocalization(3, longText);
        words.setLocalization(6, rightToLeft);
        // Item 5 had the one-character text S; clearing it to null must still write an empty de
        // entry.
        words.setLocalization(5, QString());
        QVERIFY(words.saveData());

        const QJsonObject installed = readWithPlistlib(m_installed);
        const QJsonObject own = readWithPlistlib(ownPath());
        QVERIFY(!own.isEmpty());
        // The application name is copied from the installed file, and the format version written
        // is 1.
        QCOMPARE(own.value(u"application"), installed.value(u"application"));
        QCOMPARE(own.value(u"linguetFormatVersion").toInt(), 1);
        const QJsonArray before = installed.value(u"baseItems").toArray();
        const QJsonArray after = own.value(u"baseItems").toArray();
        QCOMPARE(after.size(), before.size());
        for (qsizetype i = 0; i < before.size(); ++i) {
            QJsonObject expected = before.at(i).toObject();
            const QJsonObject actual = after.at(i).toObject();
            const QString edited = words.words().at(i).localization;
            // Expected rule: the de key is set when there is an edited text or the installed item
            // already had one, with a null text written as an empty string; an item without de
            // before and after stays without it, and every other key must be unchanged.
            if (!edited.isEmpty() || expected.contains(u"de"))
                expected.insert(u"de", edited.isNull() ? u""_s : edited);
            QCOMPARE(actual, expected);
        }
        QCOMPARE(after.at(3).toObject().value(u"de").toString(), longText);
        QCOMPARE(after.at(6).toObject().value(u"de").toString(), rightToLeft);
        QCOMPARE(after.at(5).toObject().value(u"de").toString(), QString(u""_s));

        // The next editor starts from the user's copy, with the edits.
        QCOMPARE(editor().words().at(3).localization, longText);
    }

    void exportCarriesAllItemsAndTheTranslator_data()
    {
        QTest::addColumn<TranslatorDetails>("translator");
        QTest::addColumn<QStringList>("expectedKeys");
        // linguet_ keys are written only for details that are not empty: no web site drops
        // linguet_website, and no details drop all three.
        QTest::newRow("all details") << TranslatorDetails{u"Ana Ruiz"_s, u"ana@example.org"_s,
                                                          u"https://example.org"_s}
                                     << QStringList{u"linguet_email"_s, u"linguet_name"_s,
                                                    u"linguet_website"_s};
        QTest::newRow("no web site") << TranslatorDetails{u"Ana Ruiz"_s, u"ana@example.org"_s, QString()}
                                     << QStringList{u"linguet_email"_s, u"linguet_name"_s};
        QTest::newRow("none") << TranslatorDetails{} << QStringList{};
    }

    void exportCarriesAllItemsAndTheTranslator()
    {
        QFETCH(TranslatorDetails, translator);
        QFETCH(QStringList, expectedKeys);
        LocalizerEditor words = editor();
        words.setLocalization(3, u"Sichern"_s);
        // The out subfolder does not exist beforehand, so the export must create it; the name
        // contains spaces.
        const QString path = m_dir.filePath(u"out/Vellora Localization (de) by Ana.linguetinter"_s);
        QVERIFY(words.exportTo(path, translator));

        const QJsonObject exported = readWithPlistlib(path);
        const QJsonArray items = exported.value(u"baseItems").toArray();
        QCOMPARE(items.size(), 7);
        QCOMPARE(items.at(3).toObject().value(u"de").toString(), u"Sichern"_s);
        // The full item list is also written under changedLocalizationItems, identical to
        // baseItems.
        QCOMPARE(exported.value(u"changedLocalizationItems").toArray(), items);
        // filter matches "linguet_" anywhere in a key, and sorting gives a stable order to compare
        // against.
        QStringList keys = exported.keys().filter(u"linguet_"_s);
        keys.sort();
        QCOMPARE(keys, expectedKeys);
        QCOMPARE(exported.value(u"linguet_name").toString(), translator.name);
        // Exporting writes only the chosen path and never the user's copy.
        QVERIFY(!QFile::exists(ownPath()));
    }

    void proposedExportName()
    {
        // The name comes from the German translation of the export format in the shared
        // dictionary, filled in with the application name, language code and the name given.
        QCOMPARE(editor().proposedExportName(u"Ana"_s), u"Vellora Lokalisierung (de) von Ana"_s);
    }

    void placeholders_data()
    {
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("translation");
        QTest::addColumn<bool>("matches");
        // Placeholders are compared in count and conversion; %% is a literal percent and is not a
        // placeholder, so "100%% gut" matches a text without any.
        QTest::newRow("same") << u"Linguet for %@"_s << u"Linguet für %@"_s << true;
        QTest::newRow("missing") << u"Linguet for %@"_s << u"Linguet"_s << false;
        QTest::newRow("doubled") << u"Linguet for %@"_s << u"%@ für %@"_s << false;
        QTest::newRow("literal percent is none")
            << u"about %.0lf%% done"_s << u"etwa %.0lf%% fertig"_s << true;
        QTest::newRow("other conversion") << u"about %.0lf%% done"_s << u"etwa %@%% fertig"_s << false;
        QTest::newRow("no placeholders") << u"OK"_s << u"100%% gut"_s << true;
    }

    void placeholders()
    {
        QFETCH(QString, english);
        QFETCH(QString, translation);
        QFETCH(bool, matches);
        QCOMPARE(placeholdersMatch(english, translation), matches);
    }

    void faultyTranslatedFormatFallsBackToTheBase_data()
    {
        QTest::addColumn<QString>("translation");
        QTest::addColumn<QString>("expected");
        // Only the translated format whose placeholders match the three values is used; the others
        // fall back to the English base format.
        QTest::newRow("balanced") << u"%@ Lokalisierung (%@) von %@"_s << u"V Lokalisierung (de) von Ana"_s;
        QTest::newRow("one missing") << u"%@ Lokalisierung von %@"_s << u"V Localization (de) by Ana"_s;
        QTest::newRow("one doubled") << u"%@ %@ (%@) von %@"_s << u"V Localization (de) by Ana"_s;
    }

    void faultyTranslatedFormatFallsBackToTheBase()
    {
        QFETCH(QString, translation);
        QFETCH(QString, expected);
        KVLocalizationDictionary *dictionary = KVLocalizationDictionary::sharedLocalizationDictionary();
        dictionary->setLocalizationDictionary({{u"%@ Localization (%@) by %@"_s, translation}});
        QCOMPARE(localizedFormat(u"%@ Localization (%@) by %@"_s, {u"V"_s, u"de"_s, u"Ana"_s}), expected);
        // A value that itself looks like a placeholder is shown as it is.
        QCOMPARE(localizedFormat(u"%@ Localization (%@) by %@"_s, {u"%@"_s, u"de"_s, u"%%"_s}),
                 QString(expected).replace(u"V"_s, u"%@"_s).replace(u"Ana"_s, u"%%"_s));
    }

    void editorListsPlaceholderMismatches()
    {
        LocalizerEditor words = editor();
        QVERIFY(words.placeholderMismatches().isEmpty());
        words.setLocalization(2, u"Linguet"_s);
        words.setLocalization(6, u"etwa %@ %.0lf%% fertig"_s);
        // Mismatches come in index order: item 2 loses its %@, and item 6 gains an extra %@.
        QCOMPARE(words.placeholderMismatches(), (QList<qsizetype>{2, 6}));
    }

    void testingRetranslatesTheRunningApplicationAndRevertUndoesIt()
    {
        KVLocalizationDictionary *dictionary = KVLocalizationDictionary::sharedLocalizationDictionary();
        QSignalSpy retranslate(dictionary, &KVLocalizationDictionary::HALVYNLINGUETTESTNF);
        // Uses the real dictionary file and language of the shared dictionary, so saving here
        // writes the copy the running lookup reads.
        LocalizerEditor words(KVLocalizationDictionary::dictionaryFilePath(), dictionary->language());
        QCOMPARE(localizedString(u"Cancel"_s), u"Abbrechen"_s);
        // value(0, -1) gives -1 when nothing matches, so the next check fails instead of indexing
        // out of range.
        const qsizetype cancel = words.filteredIndexes(u"Abbrechen"_s, 0, foldedContains).value(0, -1);
        QVERIFY(cancel >= 0);

        words.setLocalization(cancel, u"Lieber nicht"_s);
        // Saving emits the retranslate signal once and the lookup changes at once; the unedited OK
        // keeps its text.
        QVERIFY(words.saveDataForTesting());
        QCOMPARE(retranslate.size(), 1);
        QCOMPARE(localizedString(u"Cancel"_s), u"Lieber nicht"_s);
        QCOMPARE(localizedString(u"OK"_s), u"OK"_s);

        // Reverting deletes the user's copy, emits again, and puts the installed text back into
        // the editor's own list.
        QVERIFY(words.revertToInstalled());
        QCOMPARE(retranslate.size(), 2);
        QVERIFY(!QFile::exists(ownPath()));
        QCOMPARE(localizedString(u"Cancel"_s), u"Abbrechen"_s);
        QCOMPARE(words.words().at(cancel).localization, u"Abbrechen"_s);
    }

    void unusableOwnDictionary_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<dictionaryfile::Problem>("problem");

        QByteArray newer = installedDictionary();
        // Inserting version 7 before the application key gives a copy newer than the version 1
        // this program writes.
        newer.replace("<key>application</key>",
                      "<key>linguetFormatVersion</key><integer>7</integer><key>application</key>");
        QTest::newRow("empty") << QByteArray() << dictionaryfile::Problem::Empty;
        // The first 900 bytes of a valid file, and ten bytes that are no property list, both count
        // as damaged; an array root or baseItems that are no list count as another format.
        QTest::newRow("damaged") << installedDictionary().left(900) << dictionaryfile::Problem::Damaged;
        QTest::newRow("not a property list")
            << QByteArray("\x89PNG\r\n\x1a\n\0\0", 10) << dictionaryfile::Problem::Damaged;
        QTest::newRow("other format: a list")
            << QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>")
            << dictionaryfile::Problem::OtherFormat;
        QTest::newRow("other format: no items")
            << QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>baseItems</key>"
                          "<string>x</string></dict></plist>")
            << dictionaryfile::Problem::OtherFormat;
        QTest::newRow("newer version") << newer << dictionaryfile::Problem::NewerVersion;
    }

    void unusableOwnDictionary()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(dictionaryfile::Problem, problem);
        QVERIFY(writeFile(ownPath(), bytes));

        // The running application keeps the installed texts and knows what was wrong.
        KVLocalizationDictionary *dictionary = KVLocalizationDictionary::sharedLocalizationDictionary();
        // With a broken copy the shared dictionary still answers with the installed texts and
        // reports what was wrong.
        dictionary->reloadLocalizationDictionary();
        QCOMPARE(dictionary->userDictionaryProblem(), problem);
        QCOMPARE(localizedString(u"Cancel"_s), u"Abbrechen"_s);

        LocalizerEditor words = editor();
        QCOMPARE(words.userDictionaryProblem(), problem);
        QCOMPARE(words.words().size(), 7);
        QCOMPARE(words.words().at(1).localization, u"Abbrechen"_s);

        // Saving replaces a broken copy, but never one a newer version wrote.
        words.setLocalization(1, u"Abbruch"_s);
        const bool newer = problem == dictionaryfile::Problem::NewerVersion;
        // A copy written by a newer version is left byte for byte as it was and saving reports
        // failure; any other broken copy is replaced, and after a reload no problem is reported.
        QCOMPARE(words.saveData(), !newer);
        if (newer)
            QCOMPARE(readFile(ownPath()), bytes);
        else
            QCOMPARE(readWithPlistlib(ownPath()).value(u"baseItems")[1][u"de"].toString(), u"Abbruch"_s);
        dictionary->reloadLocalizationDictionary();
        QCOMPARE(dictionary->userDictionaryProblem(), newer ? problem : dictionaryfile::Problem::None);
    }

    void ownCopyFromAnOlderVersionKeepsTheNewBases()
    {
        QByteArray older = installedDictionary();
        // Keeps the items before SEARCH, closes the array and root, and changes the German Cancel
        // text, imitating an older copy with fewer items.
        const qsizetype cut = older.indexOf("<dict><key>base</key><string>SEARCH");
        older = older.left(cut) + "</array></dict></plist>";
        older.replace("<string>Abbrechen</string>", "<string>Abbruch</string>");
        QVERIFY(writeFile(ownPath(), older));

        const LocalizerEditor words = editor();
        // The bases still come from the installed file: items the copy has take its texts, and
        // SEARCH, missing from the copy, keeps its installed S.
        QCOMPARE(words.words().size(), 7);
        QCOMPARE(words.words().at(1).localization, u"Abbruch"_s);
        QCOMPARE(words.words().at(5).base, u"SEARCH"_s);
        QCOMPARE(words.words().at(5).localization, u"S"_s);
    }

    void lookupLaysTheOwnCopyOverTheInstalledTexts()
    {
        // A copy that knows one base only: the others keep their installed texts.
        QVERIFY(writeFile(ownPath(),
                          "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>baseItems</key>"
                          "<array><dict><key>base</key><string>Cancel</string><key>de</key>"
                          "<string>Abbruch</string></dict></array></dict></plist>"));
        KVLocalizationDictionary *dictionary = KVLocalizationDictionary::sharedLocalizationDictionary();
        dictionary->reloadLocalizationDictionary();
        // A copy with no application or version key and a single item still counts as usable.
        QCOMPARE(dictionary->userDictionaryProblem(), dictionaryfile::Problem::None);
        QCOMPARE(localizedString(u"Cancel"_s), u"Abbruch"_s);
        // Error! is not in the copy, so its installed text is used.
        QCOMPARE(localizedString(u"Error!"_s), u"Fehler!"_s);
    }

    void writeFailures()
    {
        const QString exportFolder = m_dir.filePath(u"readonly-export"_s);
        // SmallDisk is given the options ro,size=64k; when it reports no mount the test is
        // skipped, so the read-only failures are only checked where such a mount is possible.
        SmallDisk exportDisk(exportFolder, u"ro,size=64k"_s);
        if (!exportDisk.mounted())
            QSKIP("needs a mount of its own (root)");
        LocalizerEditor words = editor();
        QString error;
        QVERIFY(!words.exportTo(exportFolder + u"/x.linguetinter"_s, {u"Ana"_s, {}, {}}, &error));
        QVERIFY(!error.isEmpty());

        const QString ownFolder = ownPath().section(u'/', 0, -2);
        // Mounting read-only over the copy's folder makes writing the copy fail.
        SmallDisk ownDisk(ownFolder, u"ro,size=64k"_s);
        QVERIFY(ownDisk.mounted());
        KVLocalizationDictionary *dictionary = KVLocalizationDictionary::sharedLocalizationDictionary();
        QSignalSpy retranslate(dictionary, &KVLocalizationDictionary::HALVYNLINGUETTESTNF);
        words.setLocalization(1, u"Abbruch"_s);
        error.clear();
        QVERIFY(!words.saveDataForTesting(&error));
        QVERIFY(!error.isEmpty());
        // A failed save emits no retranslate signal, so the running application keeps its texts.
        QCOMPARE(retranslate.size(), 0);
        // The edits stay for the next try.
        QCOMPARE(words.words().at(1).localization, u"Abbruch"_s);
    }
};

QTEST_GUILESS_MAIN(TestLocalizerEditor)
#include "tst_localizereditor.moc"
