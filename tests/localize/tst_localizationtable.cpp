/*
 * Checks that localizationTableFromData turns an XML property list into a map from each item's
 * base text to its text in one chosen language. It also checks that localizationTableFromFile
 * gives an empty table for a path that is missing or is a folder. table_data builds every file
 * from the two helpers, and table runs each row through the parser and compares whole tables. A
 * root that is no dictionary, baseItems that are no list, and truncated, empty or non-plist bytes
 * all expect an empty table rather than an error.
 */
#include "localize/localizationtable.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Wraps any body in the XML declaration, doctype and plist element, so a row can put a root other
// than a dictionary inside.
QByteArray plistWithBody(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">" +
           body + "</plist>\n";
}

// The items are pasted unchecked into the baseItems array, so a row can mix in entries that are
// not dictionaries.
QByteArray dictionaryWithItems(const QByteArray &items)
{
    return plistWithBody("<dict><key>application</key><string>Vellora</string>"
                         "<key>baseItems</key><array>" +
                         items + "</array></dict>");
}

} // namespace

class TestLocalizationTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void table_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("language");
        QTest::addColumn<LocalizationTable>("expected");

        QTest::newRow("texts of the chosen language only")
            << dictionaryWithItems(
                   "<dict><key>base</key><string>OK</string>"
                   "<key>en</key><string>OK</string><key>de</key><string>OK</string></dict>"
                   "<dict><key>base</key><string>Cancel</string>"
                   "<key>en</key><string>Cancel</string><key>de</key><string>Abbrechen</string></dict>")
            << u"de"_s << LocalizationTable{{u"OK"_s, u"OK"_s}, {u"Cancel"_s, u"Abbrechen"_s}};
        QTest::newRow("no column for the language")
            << dictionaryWithItems(
                   "<dict><key>base</key><string>OK</string><key>en</key><string>OK</string></dict>")
            << u"ja"_s << LocalizationTable{};
        QTest::newRow("column of a language with a script part")
            << dictionaryWithItems("<dict><key>base</key><string>OK</string>"
                                   "<key>zh-Hans</key><string>好</string></dict>")
            << u"zh-Hans"_s << LocalizationTable{{u"OK"_s, u"好"_s}};
        // The item stays in the table with an empty text, so this row expects one entry, unlike
        // the row that has no column for the language.
        QTest::newRow("an empty text is kept, the lookup treats it as missing")
            << dictionaryWithItems(
                   "<dict><key>base</key><string>OK</string><key>de</key><string></string></dict>")
            << u"de"_s << LocalizationTable{{u"OK"_s, QString()}};
        QTest::newRow("the later of two items decides")
            << dictionaryWithItems(
                   "<dict><key>base</key><string>OK</string><key>de</key><string>Gut</string></dict>"
                   "<dict><key>base</key><string>OK</string><key>de</key><string>Okay</string></dict>")
            << u"de"_s << LocalizationTable{{u"OK"_s, u"Okay"_s}};
        // Both items share the base OK and the later one has no de text, so the earlier Gut is
        // dropped and the table ends up empty rather than keeping it.
        QTest::newRow("a later item without text removes the earlier text")
            << dictionaryWithItems(
                   "<dict><key>base</key><string>OK</string><key>de</key><string>Gut</string></dict>"
                   "<dict><key>base</key><string>OK</string><key>en</key><string>OK</string></dict>")
            << u"de"_s << LocalizationTable{};
        // Three entries are skipped: the first has no base key, the second has an integer base,
        // and the third is a string rather than a dictionary; only the fourth item is kept.
        QTest::newRow("items without a base text are skipped")
            << dictionaryWithItems(
                   "<dict><key>de</key><string>Verwaist</string></dict>"
                   "<dict><key>base</key><integer>7</integer><key>de</key><string>Zahl</string></dict>"
                   "<string>no item</string>"
                   "<dict><key>base</key><string>OK</string><key>de</key><string>OK</string></dict>")
            << u"de"_s << LocalizationTable{{u"OK"_s, u"OK"_s}};
        QTest::newRow("a text that is no string counts as missing")
            << dictionaryWithItems(
                   "<dict><key>base</key><string>OK</string><key>de</key><integer>1</integer></dict>")
            << u"de"_s << LocalizationTable{};
        QTest::newRow("base items that are no list")
            << plistWithBody("<dict><key>baseItems</key><string>none</string></dict>") << u"de"_s
            << LocalizationTable{};
        QTest::newRow("root that is no dictionary")
            << plistWithBody("<array><string>OK</string></array>") << u"de"_s << LocalizationTable{};
        QTest::newRow("no property list") << QByteArray("just some text") << u"de"_s << LocalizationTable{};
        // Cutting at 180 bytes ends the data inside the root dictionary, before any item, so the
        // XML is unbalanced and the whole parse yields nothing.
        QTest::newRow("truncated file")
            << dictionaryWithItems(
                   "<dict><key>base</key><string>OK</string><key>de</key><string>OK</string></dict>")
                   .left(180)
            << u"de"_s << LocalizationTable{};
        QTest::newRow("empty file") << QByteArray() << u"de"_s << LocalizationTable{};
    }

    void table()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, language);
        QFETCH(LocalizationTable, expected);
        // The whole table is compared, so an extra key or a missing key fails a row as surely as a
        // wrong text.
        QCOMPARE(localizationTableFromData(file, language), expected);
    }

    void missingOrUnreadableFileGivesAnEmptyTable()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The first path does not exist; the second is the temporary folder itself, which cannot
        // be read as a file, and it must also give an empty table.
        QVERIFY(localizationTableFromFile(dir.filePath(u"missing.linguetdoc"_s), u"de"_s).isEmpty());
        QVERIFY(localizationTableFromFile(dir.path(), u"de"_s).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestLocalizationTable)
#include "tst_localizationtable.moc"
