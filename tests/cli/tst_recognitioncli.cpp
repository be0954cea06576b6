/*
 * Drives text recognition through the command-line tool. Import reads image-only PDFs and photos
 * unless --no-ocr is given, the ocr command reads records left unread, and search then finds
 * records by recognised words. Each case builds its own CliArchiveFixture, so archives never share
 * state, and generated pages from the recognition tests supply the images. archivedIdentifier
 * pulls the record identifier out of import's output, which ties a later search or copy-out to the
 * imported file. Missing language data is simulated with an empty TESSDATA_PREFIX folder.
 */
#include "../platform/recognition/testpages.h"
#include "clirun.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A new archive with one group in a folder of its own, and files to import beside it.
struct CliArchiveFixture
{
    QTemporaryDir dir;
    // Initialised after dir because of declaration order, so dir already has its path here;
    // swapping the two members would break this.
    QString archive = dir.filePath(u"Belege.vlrdoc"_s);

    bool create()
    {
        // The constructor only names the archive; create() must succeed before the archive can be
        // used.
        return cli({u"new"_s, archive}).exitCode == 0 &&
               cli({u"group"_s, u"add"_s, archive, u"Belege"_s}).exitCode == 0;
    }

    QString file(const QString &name, const QByteArray &bytes)
    {
        QFile out(dir.filePath(name));
        // Returns an empty string when the file cannot be opened or is written short.
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            return {};
        return out.fileName();
    }
};

QString archivedIdentifier(const CliRun &import)
{
    // Static, so the pattern is compiled once. The first run of non-blank characters after "as" is
    // taken as the identifier, and when nothing matches the result is an empty string.
    static const QRegularExpression archivedAs(u"Archived .* as (\\S+)"_s);
    return archivedAs.match(import.out).captured(1);
}

QProcessEnvironment withoutLanguageData(const QString &emptyFolder)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Points Tesseract at a folder without language files, so recognition finds no languages.
    environment.insert(u"TESSDATA_PREFIX"_s, emptyFolder);
    return environment;
}

} // namespace

class TestRecognitionCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // An image-only PDF is read as it is imported and found by a word of its text; the archive
    // stays intact and the stored file identical to the original.
    void scannedPdfIsFoundByItsText()
    {
        CliArchiveFixture fixture;
        QVERIFY(fixture.create());
        // The first two German lines on a clean page, wrapped as a PDF with no text layer.
        const QByteArray pdf = testpages::imageOnlyPdf(
            testpages::page(testpages::germanLines().mid(0, 2), testpages::Kind::Clean));
        const CliRun import = cli({u"import"_s, fixture.archive, fixture.file(u"rechnung.pdf"_s, pdf)});
        QVERIFY2(import.exitCode == 0, qPrintable(import.err));
        QVERIFY2(import.out.contains(u"Recognised text in 1 of 1 files"_s), qPrintable(import.out));
        const QString identifier = archivedIdentifier(import);
        QVERIFY(!identifier.isEmpty());

        // The PDF has no text layer, so a hit can only come from recognised text.
        const CliRun search = cli({u"search"_s, fixture.archive, u"büromöbel"_s});
        QCOMPARE(search.exitCode, 0);
        QVERIFY2(search.out.contains(identifier), qPrintable(search.out + search.err));
        const CliRun verify = cli({u"verify"_s, fixture.archive});
        QVERIFY2(verify.exitCode == 0, qPrintable(verify.out + verify.err));
        const QString copy = fixture.dir.filePath(u"copy.pdf"_s);
        QCOMPARE(cli({u"copy-out"_s, fixture.archive, identifier, copy}).exitCode, 0);
        QFile copied(copy);
        QVERIFY(copied.open(QIODevice::ReadOnly));
        // Recognition must not alter the stored bytes: the copy equals the PDF as it was imported.
        QCOMPARE(copied.readAll(), pdf);
    }

    // A photo imported without recognition is read by the ocr command, once; --all reads it again.
    void ocrReadsWhatImportLeftUnread()
    {
        CliArchiveFixture fixture;
        QVERIFY(fixture.create());
        // A tilted page saved as JPEG.
        const QByteArray photo = testpages::encoded(
            testpages::page(testpages::englishLines().mid(0, 2), testpages::Kind::Tilted), "jpg");
        const CliRun import =
            cli({u"import"_s, fixture.archive, fixture.file(u"receipt.jpg"_s, photo), u"--no-ocr"_s});
        QCOMPARE(import.exitCode, 0);
        QVERIFY(!import.out.contains(u"Recognised"_s));
        // Before ocr runs, the word is not yet searchable.
        QVERIFY(
            !cli({u"search"_s, fixture.archive, u"consulting"_s}).out.contains(archivedIdentifier(import)));

        const CliRun ocr = cli({u"ocr"_s, fixture.archive});
        QVERIFY2(ocr.exitCode == 0, qPrintable(ocr.err));
        QVERIFY2(ocr.out.contains(u"Read 1 of 1 records: 1 with text"_s), qPrintable(ocr.out));
        // Progress per record goes to standard error and the summary to standard output.
        QVERIFY2(ocr.err.contains(u"Recognised 1/1 "_s + archivedIdentifier(import)), qPrintable(ocr.err));
        QVERIFY(
            cli({u"search"_s, fixture.archive, u"consulting"_s}).out.contains(archivedIdentifier(import)));

        // A second run finds nothing left to read, while --all reads the record again.
        QVERIFY(cli({u"ocr"_s, fixture.archive}).out.contains(u"Read 0 of 1 records"_s));
        QVERIFY(
            cli({u"ocr"_s, fixture.archive, u"--all"_s}).out.contains(u"Read 1 of 1 records: 1 with text"_s));
        QCOMPARE(cli({u"verify"_s, fixture.archive}).exitCode, 0);
    }

    // Without language data the import still archives the file, and says why nothing was read.
    void importWorksWithoutLanguageData()
    {
        CliArchiveFixture fixture;
        QVERIFY(fixture.create());
        // Kept alive to the end, so both runs see the same empty folder.
        QTemporaryDir empty;
        const QString scan = fixture.file(
            u"scan.png"_s,
            testpages::encoded(testpages::cleanPage(testpages::englishLines().mid(0, 1)), "png"));
        const CliRun import = cli({u"import"_s, fixture.archive, scan}, withoutLanguageData(empty.path()));
        QCOMPARE(import.exitCode, 0);
        QVERIFY(!archivedIdentifier(import).isEmpty());
        QVERIFY2(import.err.contains(u"Text recognition is off: no language data for deu, eng"_s),
                 qPrintable(import.err));

        const CliRun ocr = cli({u"ocr"_s, fixture.archive}, withoutLanguageData(empty.path()));
        // Import still succeeds without language data, but the ocr command fails with exit code 1
        // and its error mentions tesseract-ocr-deu.
        QCOMPARE(ocr.exitCode, 1);
        QVERIFY(ocr.err.contains(u"tesseract-ocr-deu"_s));
    }

    void refusesBadArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");

        QTest::newRow("language that names a path")
            << QStringList{u"ocr"_s, u"ARCHIVE"_s, u"--lang"_s, u"../../tmp/x"_s} << u"--lang takes"_s;
        QTest::newRow("both import choices")
            << QStringList{u"import"_s, u"ARCHIVE"_s, u"FILE"_s, u"--ocr"_s, u"--no-ocr"_s} << u"exclude"_s;
    }

    void refusesBadArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);

        CliArchiveFixture fixture;
        QVERIFY(fixture.create());
        // The placeholders are replaced with real paths only after the fixture exists, so each
        // data row can name them freely.
        arguments.replaceInStrings(u"ARCHIVE"_s, fixture.archive);
        // The bytes are not a real image; the row only needs a file that exists.
        arguments.replaceInStrings(u"FILE"_s, fixture.file(u"a.png"_s, "x"_ba));
        const CliRun run = cli(arguments);
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
    }
};

QTEST_MAIN(TestRecognitionCli)
#include "tst_recognitioncli.moc"
