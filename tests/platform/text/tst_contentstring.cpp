/*
 * Checks contenStringFromURL, which takes a file path and an extension and returns the file's
 * text, or an empty string when it cannot or may not read it. Fixture files and generated bytes
 * are written into a temporary folder and read back. The expected texts show how each format
 * renders tabs, paragraphs and tables. Any warning fails a test unless it was announced, so each
 * case also pins down exactly which encError lines a reader logs. Further cases cover encoding
 * detection for plain text; broken, missing, oversized and forbidden files; and where the PDF
 * library's messages go.
 */
#include "platform/plist/plistio.h"
#include "platform/system/systemlog.h"
#include "platform/text/contentstring.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using vellora::text::contenStringFromURL;

namespace {

// The sample mixes ASCII, German letters, the euro sign, curly quotes, a tab and a line break, so
// both encoding and whitespace handling show in the result.
const QString SampleText = u"Rechnung Nr. 17: Grüße aus München, Preis 42 €\tnetto\n"
                           u"Second paragraph: Äpfel, Öl, Übermaß and “quotes”."_s;

QString fixturePath(const QString &name)
{
    return QStringLiteral(VELLORA_TEXT_FIXTURES) + u'/' + name;
}

QByteArray fixture(const QString &name)
{
    QFile file(fixturePath(name));
    // A missing fixture ends the whole run instead of failing one row.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Wraps an HTML page in a binary property list as its main resource, marked as UTF-8 HTML, so the
// webarchive reader is tested without a fixture of its own.
QByteArray webArchiveOf(const QByteArray &page)
{
    using namespace vellora::plist;
    Dictionary resource;
    resource.insert(u"WebResourceData"_s, Value::fromData(page));
    resource.insert(u"WebResourceMIMEType"_s, Value::fromString(u"text/html"_s));
    resource.insert(u"WebResourceTextEncodingName"_s, Value::fromString(u"UTF-8"_s));
    Dictionary archive;
    archive.insert(u"WebMainResource"_s, Value::fromDictionary(resource));
    return writeBinary(Value::fromDictionary(archive));
}

// Writes each UTF-16 code unit as two bytes in the given order, with no byte order mark; a
// character outside the BMP is already two QChars and comes out as a surrogate pair.
QByteArray utf16(const QString &text, QSysInfo::Endian order)
{
    QByteArray bytes;
    for (const QChar c : text) {
        const char high = char(c.unicode() >> 8);
        const char low = char(c.unicode() & 0xFF);
        bytes.append(order == QSysInfo::LittleEndian ? low : high);
        bytes.append(order == QSysInfo::LittleEndian ? high : low);
    }
    return bytes;
}

} // namespace

class TestContentString : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void readsEachFormat_data();
    void readsEachFormat();
    void readsHeadingsFieldsTablesAndLists_data();
    void readsHeadingsFieldsTablesAndLists();
    void readsTextInItsEncoding_data();
    void readsTextInItsEncoding();
    void logsUnreadableText_data();
    void logsUnreadableText();
    void givesNoTextForBadFiles_data();
    void givesNoTextForBadFiles();
    void givesNoTextForFilesBeyondTheLimits_data();
    void givesNoTextForFilesBeyondTheLimits();
    void givesNoTextForFilesItMayNotRead_data();
    void givesNoTextForFilesItMayNotRead();
    void pdfLibraryMessagesStayInTheLog();

private:
    QTemporaryDir m_dir;
};

// init runs before each test function, so the rule holds in all of them.
void TestContentString::init()
{
    // Every "encError" line a test expects is announced with ignoreMessage; any other fails it.
    QTest::failOnWarning(QRegularExpression(u".*"_s));
}

void TestContentString::readsEachFormat_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("expected");

    // PDF and HTML show the tab as a space and end without a line break.
    const QString asShown = QString(SampleText).replace(u'\t', u' ');
    QTest::newRow("pdf") << fixture(u"sample.pdf"_s) << u"pdf"_s << asShown;
    // Word and RTF readers end the last paragraph with a line break.
    QTest::newRow("doc") << fixture(u"sample.doc"_s) << u"doc"_s << SampleText + u'\n';
    QTest::newRow("docx") << fixture(u"sample.docx"_s) << u"docx"_s << SampleText + u'\n';
    QTest::newRow("rtf") << fixture(u"sample.rtf"_s) << u"rtf"_s << SampleText + u'\n';
    QTest::newRow("html") << fixture(u"sample.html"_s) << u"html"_s << asShown;
    QTest::newRow("htm") << fixture(u"sample.html"_s) << u"htm"_s << asShown;
    QTest::newRow("webarchive") << webArchiveOf(fixture(u"sample.html"_s)) << u"webarchive"_s << asShown;
    // Plain text formats give back the UTF-8 bytes unchanged.
    for (const QString &extension : {u"txt"_s, u"md"_s, u"xml"_s, u"eml"_s})
        QTest::newRow(qPrintable(extension)) << SampleText.toUtf8() << extension << SampleText;

    // The extension alone chooses the reader, compared case-sensitively.
    QTest::newRow("PDF in capitals") << fixture(u"sample.pdf"_s) << u"PDF"_s << QString();
    QTest::newRow("Txt in mixed case") << SampleText.toUtf8() << u"Txt"_s << QString();
    QTest::newRow("unknown extension") << SampleText.toUtf8() << u"odt"_s << QString();
    QTest::newRow("no extension") << SampleText.toUtf8() << QString() << QString();
    QTest::newRow("extension with a space") << SampleText.toUtf8() << u"txt "_s << QString();
    // When the bytes do not match the reader the extension picks, there is no text and no log
    // line.
    QTest::newRow("Word file named rtf") << fixture(u"sample.doc"_s) << u"rtf"_s << QString();
    QTest::newRow("docx named doc") << fixture(u"sample.docx"_s) << u"doc"_s << QString();
    QTest::newRow("doc named docx") << fixture(u"sample.doc"_s) << u"docx"_s << QString();
    QTest::newRow("text named pdf") << SampleText.toUtf8() << u"pdf"_s << QString();
    QTest::newRow("HTML named webarchive") << fixture(u"sample.html"_s) << u"webarchive"_s << QString();
}

void TestContentString::readsEachFormat()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, extension);
    QFETCH(QString, expected);
    // The file name carries the same extension that is passed; with no extension the name ends in
    // a dot.
    const QString path = m_dir.filePath(u"file."_s + extension);
    QVERIFY(writeFile(path, bytes));
    QString text = contenStringFromURL(path, extension);
    // PDF text ends in page and line breaks of poppler's layout.
    if (extension == "pdf"_L1)
        text = text.trimmed();
    QCOMPARE(text, expected);
}

void TestContentString::readsHeadingsFieldsTablesAndLists_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("expected");

    // features.fodt as LibreOffice wrote it in each format: a heading, a hyperlink and a page
    // number field, a footnote, a table, a list, a line break, a tab and repeated spaces. Field
    // results are text, field codes and footnotes are not. Table cells end in a tab in Word and
    // RTF and are paragraphs in Office Open XML. RTF lists and outlines carry their own number
    // text: LibreOffice writes an empty one for the heading and its symbol font's bullet, a
    // private-use character, for the list items, each followed by a tab.
    QTest::newRow("doc")
        << u"doc"_s
        << u"Überschrift\nLink: Beispiel and page 1.\nA1 ä\tB1 €\t\tPunkt eins\nΕλληνικά 日本語\n"
           u"Line\nbreak\ttab   spaces\n"_s;
    QTest::newRow("docx")
        << u"docx"_s
        << u"Überschrift\nLink: Beispiel and page 1.\nA1 ä\nB1 €\nPunkt eins\nΕλληνικά 日本語\n"
           u"Line\nbreak\ttab   spaces\n"_s;
    QTest::newRow("rtf") << u"rtf"_s
                         << u"\tÜberschrift\nLink: Beispiel and page 1.\nA1 ä\tB1 €\t\n \uF095\tPunkt eins\n "
                            u"\uF095\tΕλληνικά 日本語\n"
                            u"Line\nbreak\ttab   spaces\n"_s;
}

void TestContentString::readsHeadingsFieldsTablesAndLists()
{
    QFETCH(QString, extension);
    QFETCH(QString, expected);
    // Reads the fixture in place, without copying it into the temporary folder.
    QCOMPARE(contenStringFromURL(fixturePath(u"features."_s + extension), extension), expected);
}

void TestContentString::readsTextInItsEncoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");

    const QString german = u"Sehr geehrte Damen und Herren,\nbeiliegend die Rechnung über 42 € für März.\n"_s;
    QTest::newRow("UTF-8") << german.toUtf8() << german;
    // The byte order mark is not part of the text.
    QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF" + german.toUtf8()) << german;
    QTest::newRow("UTF-16LE with mark")
        << QByteArray("\xFF\xFE" + utf16(german, QSysInfo::LittleEndian)) << german;
    QTest::newRow("UTF-16BE with mark")
        << QByteArray("\xFE\xFF" + utf16(german, QSysInfo::BigEndian)) << german;
    // Without a mark the byte order must be found from the bytes alone, both for the German letter
    // and for pure ASCII.
    QTest::newRow("UTF-16LE without mark") << utf16(german, QSysInfo::LittleEndian) << german;
    QTest::newRow("UTF-16BE without mark") << utf16(german, QSysInfo::BigEndian) << german;
    QTest::newRow("ASCII as UTF-16LE without mark")
        << utf16(u"Plain ASCII text.\n"_s, QSysInfo::LittleEndian) << u"Plain ASCII text.\n"_s;
    QTest::newRow("ASCII") << "Plain ASCII text.\n"_ba << u"Plain ASCII text.\n"_s;
    const QString latin1 =
        u"Grüße aus Köln: Die Straße ist schön, die Bäume sind grün, das Wasser ist klar.\n"_s;
    // Latin-1 bytes that are not valid UTF-8 are read as ISO-8859-1.
    QTest::newRow("ISO-8859-1") << latin1.toLatin1() << latin1;
    // The expected text shows bytes between 0x80 and 0x9F read as windows-1252 characters, such as
    // the euro sign, typographic quotes and dashes.
    QTest::newRow("windows-1252")
        << "Preis: 42 \x80 f\xFCr \x84\xC4pfel\x93 und \x96 wie besprochen \x96 Birnen aus M\xFCnchen.\n"_ba
        << u"Preis: 42 € für „Äpfel“ und – wie besprochen – Birnen aus München.\n"_s;
    // An empty file gives empty text and logs nothing.
    QTest::newRow("empty file") << QByteArray() << QString();
}

void TestContentString::readsTextInItsEncoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    const QString path = m_dir.filePath(u"letter.txt"_s);
    QVERIFY(writeFile(path, bytes));
    QCOMPARE(contenStringFromURL(path, u"txt"_s), expected);
}

void TestContentString::logsUnreadableText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");

    QByteArray binary;
    // 7919 is odd, so over the 512 bytes each of the 256 byte values appears exactly twice.
    for (int i = 0; i < 512; ++i)
        binary.append(char((i * 7919 + 13) % 256));
    QTest::newRow("binary bytes")
        << binary << u"encError: The text encoding of the contents could not be determined."_s;
    QTest::newRow("UTF-8 mark before invalid bytes")
        << "\xEF\xBB\xBFok \xC3\x28 \xFF"_ba << u"encError: The contents are not valid UTF-8 text."_s;
    QTest::newRow("UTF-8 mark, text cut inside a character")
        << "\xEF\xBB\xBFok \xE2\x82"_ba << u"encError: The contents are not valid UTF-8 text."_s;
    // The length 8 is passed because the bytes hold zeros, which would otherwise end the literal
    // early.
    QTest::newRow("UTF-16LE mark with a lone surrogate")
        << QByteArray("\xFF\xFE"
                      "a\0\x00\xD8"
                      "b\0",
                      8)
        << u"encError: The contents are not valid UTF-16LE text."_s;
    // Seven bytes: the two-byte mark, two whole units and one stray byte.
    QTest::newRow("UTF-16LE mark and an odd byte count")
        << QByteArray("\xFF\xFE"
                      "a\0b\0c",
                      7)
        << u"encError: The contents are not valid UTF-16LE text."_s;
}

void TestContentString::logsUnreadableText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    const QString path = m_dir.filePath(u"mail.eml"_s);
    QVERIFY(writeFile(path, bytes));
    // The warning must match exactly, and a warning that never comes fails the test too.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(message));
    QCOMPARE(contenStringFromURL(path, u"eml"_s), QString());
}

void TestContentString::givesNoTextForBadFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("logged");

    // What an unreadable text file logs; the other formats log nothing.
    const QString missing = u"encError: .*: No such file or directory"_s;
    const QString notRegular = u"encError: .*: not a regular file"_s;
    for (const QString &extension :
         {u"pdf"_s, u"doc"_s, u"docx"_s, u"rtf"_s, u"html"_s, u"webarchive"_s, u"txt"_s}) {
        const bool text = extension == "txt"_L1;
        // An empty file gives no text in every format, and even the text reader logs nothing for
        // it.
        QTest::addRow("%s, empty file", qPrintable(extension)) << u"empty"_s << extension << QString();
        QTest::addRow("%s, missing file", qPrintable(extension))
            << u"missing"_s << extension << (text ? missing : QString());
        QTest::addRow("%s, folder", qPrintable(extension))
            << u"folder"_s << extension << (text ? notRegular : QString());
        QTest::addRow("%s, FIFO", qPrintable(extension))
            << u"fifo"_s << extension << (text ? notRegular : QString());
        // HTML shows whatever bytes it gets as text; every other format can be broken.
        if (extension != "html"_L1) {
            QTest::addRow("%s, broken bytes", qPrintable(extension))
                << u"broken"_s << extension
                << (text ? u"encError: The text encoding of the contents could not be determined."_s
                         : QString());
        }
    }
    QTest::newRow("pdf, encrypted") << u"encrypted pdf"_s << u"pdf"_s << QString();
}

void TestContentString::givesNoTextForBadFiles()
{
    QFETCH(QString, kind);
    QFETCH(QString, extension);
    QFETCH(QString, logged);

    const QString path = m_dir.filePath(kind + u'.' + extension);
    if (kind == "empty"_L1) {
        QVERIFY(writeFile(path, QByteArray()));
    } else if (kind == "folder"_L1) {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == "fifo"_L1) {
        // Nobody writes to it: a reader that opened it blocking would hang here.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == "broken"_L1) {
        QByteArray noise;
        // 4096 bytes with values from 0 to 250 in a fixed pattern, valid in none of the formats
        // tried.
        for (int i = 0; i < 4096; ++i)
            noise.append(char((i * 131 + 7) % 251));
        QVERIFY(writeFile(path, noise));
    } else if (kind == "encrypted pdf"_L1) {
        QVERIFY(QFile::copy(fixturePath(u"sample-encrypted.pdf"_s), path));
    }
    if (!logged.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u'^' + logged + u'$'));
    QCOMPARE(contenStringFromURL(path, extension), QString());
}

void TestContentString::givesNoTextForFilesBeyondTheLimits_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("logged");

    QTest::newRow("txt over 512 MiB")
        << u"txt"_s << (qint64(512) << 20) + 1 << u"encError: .*: the file is larger than 536870912 bytes"_s;
    // RTF at 600 MiB is refused as well, but without a log line.
    QTest::newRow("rtf over 512 MiB") << u"rtf"_s << (qint64(600) << 20) << QString();
    QTest::newRow("doc over 4 GiB") << u"doc"_s << (qint64(5) << 30) << QString();
    // 4 << 30 plus one byte is just over 4 GiB.
    QTest::newRow("pdf over 4 GiB") << u"pdf"_s << (qint64(4) << 30) + 1 << QString();
}

void TestContentString::givesNoTextForFilesBeyondTheLimits()
{
    QFETCH(QString, extension);
    QFETCH(qint64, size);
    QFETCH(QString, logged);

    // Sparse files: their size costs no disk, but reading them would cost the full memory.
    const QString path = m_dir.filePath(u"large."_s + extension);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file starts with real RTF content; resize then extends it with zeros to the row's size.
    QVERIFY(file.write(fixture(u"sample.rtf"_s)) > 0);
    QVERIFY(file.resize(size));
    file.close();
    if (!logged.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u'^' + logged + u'$'));
    QCOMPARE(contenStringFromURL(path, extension), QString());
}

void TestContentString::givesNoTextForFilesItMayNotRead_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("extension");

    QTest::newRow("pdf") << u"sample.pdf"_s << u"pdf"_s;
    QTest::newRow("doc") << u"sample.doc"_s << u"doc"_s;
    QTest::newRow("html") << u"sample.html"_s << u"html"_s;
}

void TestContentString::givesNoTextForFilesItMayNotRead()
{
    QFETCH(QString, fixture);
    QFETCH(QString, extension);

    // Permission bits do not stop root, so the reading happens in a child process that has
    // become an unprivileged user. The folder stays open to it; the file is open to nobody.
    QVERIFY(QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                    QFileDevice::ExeOther));
    const QString path = m_dir.filePath(u"private."_s + extension);
    QVERIFY(QFile::copy(fixturePath(fixture), path));
    // No permission bits at all: only root can still open the file.
    QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
    // As root the parent still reads the file, which shows the fixture is readable, so an empty
    // result in the child can come from the permissions alone; for other users this check passes.
    QVERIFY(!contenStringFromURL(path, extension).isEmpty() || ::geteuid() != 0);

    // The child reports only through its exit code: 3 if it could not drop root, 2 if the file
    // still opens, 1 if text was read anyway, and 0 when it got no text.
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // Only a root process changes user. The group is set first, because after setuid the
        // process could no longer change it.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(3);
        // The file must really be closed to this process, or the test proves nothing.
        if (::open(QFile::encodeName(path).constData(), O_RDONLY) >= 0 || errno != EACCES)
            ::_exit(2);
        ::_exit(contenStringFromURL(path, extension).isEmpty() ? 0 : 1);
    }
    int status = 0;
    // The parent waits for that one child and requires a normal exit with code 0.
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
}

// What the PDF library says about a broken file goes to the log category, whose debug lines are
// off unless asked for, and not to the terminal.
void TestContentString::pdfLibraryMessagesStayInTheLog()
{
    // The category's debug lines are off by default; the test turns them on only around its one
    // call.
    QVERIFY(!velloraLog().isDebugEnabled());
    const QString path = m_dir.filePath(u"broken.pdf"_s);
    QVERIFY(writeFile(path, "%PDF-1.4\nno objects, no trailer\n"));
    // Static so the lambda can use it without a capture, which it needs in order to convert to the
    // QtMessageHandler function pointer.
    static QStringList categories;
    categories.clear();
    // With debug lines on, every message the PDF library sends reaches the handler below.
    QLoggingCategory::setFilterRules(u"vellora.debug=true"_s);
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &context, const QString &) {
            categories.append(QString::fromUtf8(context.category));
        });
    const QString text = contenStringFromURL(path, u"pdf"_s);
    // The previous handler and the default rules come back before any check that could end the
    // test early.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    QVERIFY(text.isEmpty());
    QVERIFY(!categories.isEmpty());
    // Every message the handler saw came with a category containing "vellora".
    QCOMPARE(categories.filter(u"vellora"_s).size(), categories.size());
}

QTEST_GUILESS_MAIN(TestContentString)
#include "tst_contentstring.moc"
