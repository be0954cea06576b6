/*
 * Checks the bundled print fonts in three ways. First, that they register with Qt's font database
 * as one family with Regular and Bold styles. Second, that fontWithName turns exact face names
 * into fonts of that family. Third, that installPrintFonts copies the shipped files into the
 * user's font folder. QStandardPaths test mode moves that folder into a throw-away location, and
 * init empties it before each test, so every install test starts with no folder at all.
 */
#include "print/printfonts.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Reads one font file from the build's shipped font directory; a file that cannot be opened gives
// an empty array.
QByteArray shippedFont(const QString &fileName)
{
    QFile file(QStringLiteral(VELLORA_FONT_DIR) + u'/' + fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The folder installPrintFonts is expected to fill: "fonts" under the generic data location, which
// test mode redirects.
QString fontFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/fonts"_s;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class PrintFontsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void registration();
    void fontWithName_data();
    void fontWithName();
    void installCopiesMissingFiles();
    void installKeepsExistingFiles();
    void installIntoUnwritableFolderFails();
};

void PrintFontsTest::initTestCase()
{
    // Keeps the font folder inside the test's own throw-away home.
    QStandardPaths::setTestModeEnabled(true);
    // Guards the byte comparisons in the install tests, which would otherwise compare empty with
    // empty and pass when the shipped fonts are missing.
    QVERIFY(!shippedFont(u"LiberationSans-Regular.ttf"_s).isEmpty());
}

void PrintFontsTest::init()
{
    // Both removals are needed: installIntoUnwritableFolderFails leaves a plain file at this path,
    // which removing a folder recursively does not delete.
    QDir(fontFolder()).removeRecursively();
    QFile::remove(fontFolder());
}

void PrintFontsTest::registration()
{
    QVERIFY(registerPrintFonts());
    QVERIFY(registerPrintFonts()); // once per process; asking again is harmless
    QVERIFY(QFontDatabase::families().contains(printFontFamily()));
    const QStringList styles = QFontDatabase::styles(printFontFamily());
    QVERIFY2(styles.contains(u"Regular"_s) && styles.contains(u"Bold"_s), qPrintable(styles.join(u", "_s)));
}

void PrintFontsTest::fontWithName_data()
{
    QTest::addColumn<QString>("faceName");
    QTest::addColumn<bool>("known");
    QTest::addColumn<bool>("bold");

    QTest::newRow("regular") << u"VodozIrev-Regular"_s << true << false;
    QTest::newRow("bold") << u"VodozIrev-Bold"_s << true << true;
    // Face names are matched case-sensitively, so a lower-case spelling of a known face finds
    // nothing.
    QTest::newRow("face names are exact") << u"vodozirev-bold"_s << false << false;
    QTest::newRow("other family") << u"Helvetica"_s << false << false;
    QTest::newRow("empty") << QString() << false << false;
}

void PrintFontsTest::fontWithName()
{
    QFETCH(QString, faceName);
    QFETCH(bool, known);
    QFETCH(bool, bold);

    const std::optional<QFont> font = ::fontWithName(faceName, 6);
    QCOMPARE(font.has_value(), known);
    if (!known)
        return;
    QCOMPARE(font->pointSizeF(), 6.0);
    // What the font database actually matched, not only what was asked for.
    const QFontInfo matched(*font);
    // The font database must have matched the registered family and the asked-for weight and
    // style, not some fallback.
    QCOMPARE(matched.family(), printFontFamily());
    QCOMPARE(matched.bold(), bold);
    QCOMPARE(matched.styleName(), bold ? u"Bold"_s : u"Regular"_s);
}

void PrintFontsTest::installCopiesMissingFiles()
{
    QVERIFY(installPrintFonts());
    // Each installed file must equal the shipped one byte for byte.
    for (const QString &fileName : {u"LiberationSans-Regular.ttf"_s, u"LiberationSans-Bold.ttf"_s})
        QCOMPARE(readFile(fontFolder() + u'/' + fileName), shippedFont(fileName));
    // Exactly the two fonts land in the folder and nothing else.
    QCOMPARE(QDir(fontFolder()).entryList(QDir::Files).size(), 2);
}

void PrintFontsTest::installKeepsExistingFiles()
{
    QVERIFY(QDir().mkpath(fontFolder()));
    const QString regular = fontFolder() + u"/LiberationSans-Regular.ttf"_s;
    QFile existing(regular);
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("the user's own file");
    existing.close();

    // A file already under a font's name is kept as it is, while the missing Bold file is still
    // copied.
    QVERIFY(installPrintFonts());
    QCOMPARE(readFile(regular), QByteArray("the user's own file"));
    QCOMPARE(readFile(fontFolder() + u"/LiberationSans-Bold.ttf"_s),
             shippedFont(u"LiberationSans-Bold.ttf"_s));
}

void PrintFontsTest::installIntoUnwritableFolderFails()
{
    // A file where the font folder should be: no folder can be made there, not even by root.
    QVERIFY(QDir().mkpath(QFileInfo(fontFolder()).path()));
    QFile blocker(fontFolder());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    // Install reports failure and leaves the blocking file in place.
    QVERIFY(!installPrintFonts());
    QVERIFY(QFileInfo(fontFolder()).isFile());
}

QTEST_MAIN(PrintFontsTest)
#include "tst_printfonts.moc"
