/*
 * Checks that officeDocumentText reads the main document part of a zip archive and that
 * documentXmlText turns that XML into text. The tests write zip archives field by field and
 * compress with zlib, so each archive can carry wrong sizes, checksums or cuts. Every
 * readsDocumentXml row must give the same text whether it is read directly or through a zip. The
 * zip bomb test compares the process's peak memory before and after the read.
 */
#include "platform/text/documentxml.h"
#include "platform/text/officedocument.h"
#include "platform/text/textlimits.h"

#include <QFile>
#include <QTest>
#include <QtEndian>

#include <sys/resource.h>
#include <zlib.h>

using namespace Qt::StringLiterals;

namespace {

// Zip header fields are little-endian; le16 and le32 write one field each.
QByteArray le16(quint16 value)
{
    QByteArray bytes(2, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray le32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// A zip archive of one deflated entry, written by hand so that tests can state sizes that
// differ from the real ones.
QByteArray zipOf(const QByteArray &name, const QByteArray &deflated, quint32 crc, quint32 statedSize)
{
    // Fields shared by the local header and the central entry: version 20, no flags, method 8
    // (deflate), time, date, CRC, and then the real compressed size. Only the uncompressed size
    // can differ from the truth.
    const QByteArray common = le16(20) + le16(0) + le16(8) + le16(0) + le16(0x21) + le32(crc) +
                              le32(quint32(deflated.size())) + le32(statedSize) + le16(quint16(name.size())) +
                              le16(0);
    const QByteArray local = le32(0x04034b50) + common + name + deflated;
    // The central entry adds a version made by, then zero comment length, disk, attributes and
    // local-header offset. The offset is zero because the lone entry starts the file.
    const QByteArray central =
        le32(0x02014b50) + le16(20) + common + le16(0) + le16(0) + le16(0) + le32(0) + le32(0) + name;
    // The end record lists one entry on disk 0. The directory offset equals local.size() because
    // the directory directly follows that entry. The record is 22 bytes long.
    const QByteArray end = le32(0x06054b50) + le16(0) + le16(0) + le16(1) + le16(1) +
                           le32(quint32(central.size())) + le32(quint32(local.size())) + le16(0);
    return local + central + end;
}

// A raw deflate stream of count mebibytes of spaces, with their CRC. Each mebibyte is
// compressed on its own (a full flush forgets all history), so its compressed form repeats
// and a gigabyte costs a moment to build.
std::pair<QByteArray, quint32> deflatedSpaces(int mebibytes)
{
    const QByteArray block(1 << 20, ' ');
    z_stream stream{};
    // Level 9 raw deflate: window bits of -15 mean no zlib header, as zip entries need.
    if (deflateInit2(&stream, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        qFatal("deflateInit2 failed");
    // run reuses this 1 MiB buffer and returns only what its single deflate call wrote, so each
    // call's output must fit in it.
    QByteArray out(1 << 20, '\0');
    const auto run = [&](const QByteArray &input, int flush) {
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input.constData()));
        stream.avail_in = uInt(input.size());
        stream.next_out = reinterpret_cast<Bytef *>(out.data());
        stream.avail_out = uInt(out.size());
        deflate(&stream, flush);
        return out.first(out.size() - qsizetype(stream.avail_out));
    };
    // A full flush ends on a byte boundary with no history kept. That makes compressedBlock valid
    // to repeat any number of times in one stream.
    const QByteArray compressedBlock = run(block, Z_FULL_FLUSH);
    // Input stays empty here; this only emits the final block, appended once after all copies.
    const QByteArray finish = run(QByteArray(), Z_FINISH);
    deflateEnd(&stream);

    QByteArray deflated;
    // Runs over every copy, so for 1024 it is the CRC of 2^30 spaces, matching what inflating
    // would give.
    uLong crc = crc32(0, nullptr, 0);
    for (int i = 0; i < mebibytes; ++i) {
        deflated.append(compressedBlock);
        crc = crc32(crc, reinterpret_cast<const Bytef *>(block.constData()), uInt(block.size()));
    }
    return {deflated + finish, quint32(crc)};
}

QByteArray deflated(const QByteArray &bytes)
{
    z_stream stream{};
    deflateInit2(&stream, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // deflateBound sizes the buffer so that a single Z_FINISH call completes, and the unused tail
    // is cut off afterward.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(bytes.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.truncate(out.size() - qsizetype(stream.avail_out));
    deflateEnd(&stream);
    return out;
}

quint32 crcOf(const QByteArray &bytes)
{
    return quint32(
        crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size())));
}

// ru_maxrss is a high-water mark, so a difference shows only growth beyond every earlier peak.
qint64 peakResidentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Declares the w and mc namespaces on a full document and body, so rows need only paragraphs.
QByteArray documentXml(const QByteArray &body)
{
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
           R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
           R"(xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006"><w:body>)"_ba +
           body + "</w:body></w:document>"_ba;
}

} // namespace

class TestOfficeDocument : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void zipBombsGiveNoTextWithinBoundedMemory_data();
    void zipBombsGiveNoTextWithinBoundedMemory();
    void readsLibreOfficeDocument();
    void readsDocumentXml_data();
    void readsDocumentXml();
    void refusesBrokenArchives_data();
    void refusesBrokenArchives();
};

// First, while the process's peak memory is still low enough to show growth.
void TestOfficeDocument::zipBombsGiveNoTextWithinBoundedMemory_data()
{
    // The header states either the real 1 GiB or just 1000 bytes; the memory limit must hold
    // either way.
    QTest::addColumn<bool>("statesTrueSize");
    QTest::newRow("size stated") << true;
    QTest::newRow("size understated") << false;
}

void TestOfficeDocument::zipBombsGiveNoTextWithinBoundedMemory()
{
    QFETCH(bool, statesTrueSize);
    // 1024 << 20 is 2^30, which still fits the quint32 size field.
    constexpr int Mebibytes = 1024;
    const auto [spaces, crc] = deflatedSpaces(Mebibytes);
    const QByteArray zip =
        zipOf("word/document.xml"_ba, spaces, crc, statesTrueSize ? quint32(qint64(Mebibytes) << 20) : 1000);
    // Under 2 MiB of archive inflates to a full gigabyte.
    QVERIFY(zip.size() < 2 * (1 << 20));

    const qint64 before = peakResidentKiB();
    QCOMPARE(vellora::text::officeDocumentText(zip), std::nullopt);
    const qint64 grownMiB = (peakResidentKiB() - before) / 1024;
    // Reading stops at the limit for the inflated part; a reader without it would hold the
    // whole gigabyte.
    QVERIFY2(grownMiB < 4 * (vellora::text::MaxDocumentXmlSize >> 20), qPrintable(QString::number(grownMiB)));
}

void TestOfficeDocument::readsLibreOfficeDocument()
{
    QFile file(QStringLiteral(VELLORA_TEXT_FIXTURES "/sample.docx"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const std::optional<QString> text = vellora::text::officeDocumentText(file.readAll());
    QVERIFY(text);
    // Unlike the HTML reading, the tab is kept and each paragraph, including the last, ends in a
    // newline.
    QCOMPARE(*text, u"Rechnung Nr. 17: Grüße aus München, Preis 42 €\tnetto\n"
                    u"Second paragraph: Äpfel, Öl, Übermaß and “quotes”.\n"_s);
}

void TestOfficeDocument::readsDocumentXml_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");

    // Runs within a paragraph join without added space, and each w:p ends in "\n".
    QTest::newRow("runs and paragraphs") << "<w:p><w:r><w:t>one </w:t></w:r><w:r><w:t>two</w:t></w:r></w:p>"
                                            "<w:p><w:r><w:t>three</w:t></w:r></w:p>"_ba
                                         << u"one two\nthree\n"_s;
    QTest::newRow("tabs, breaks and carriage returns")
        << "<w:p><w:r><w:t>a</w:t><w:tab/><w:t>b</w:t><w:br/><w:t>c</w:t><w:cr/><w:t>d</w:t></w:r></w:p>"_ba
        << u"a\tb\nc\nd\n"_s;
    // A w:tab inside w:tabs in paragraph properties defines a tab stop and adds no text.
    QTest::newRow("tab stops are no tabs")
        << "<w:p><w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"720\"/></w:tabs></w:pPr><w:r><w:t>x</w:t></w:r></w:p>"_ba
        << u"x\n"_s;
    // Spaces kept by xml:space and decoded references appear unchanged, followed by the
    // paragraph's newline.
    QTest::newRow("entities and preserved spaces")
        << "<w:p><w:r><w:t xml:space=\"preserve\"> &amp; &#8364; &lt;5&gt; </w:t></w:r></w:p>"_ba
        << u" & € <5> \n"_s;
    // delText and instrText are skipped; only w:t adds text.
    QTest::newRow("deleted text and field codes left out")
        << "<w:p><w:del><w:r><w:delText>old</w:delText></w:r></w:del><w:r><w:instrText>PAGE</w:instrText>"
           "</w:r><w:r><w:t>new</w:t></w:r></w:p>"_ba
        << u"new\n"_s;
    // The Choice's inner paragraph gives "box\n" and the outer paragraph its own "\n". The
    // Fallback copy is not read, so "box" appears once.
    QTest::newRow("text box read once")
        << "<w:p><w:r><mc:AlternateContent><mc:Choice "
           "Requires=\"wps\"><w:txbxContent><w:p><w:r><w:t>box</w:t>"
           "</w:r></w:p></w:txbxContent></mc:Choice><mc:Fallback><w:txbxContent><w:p><w:r><w:t>box</w:t></"
           "w:r>"
           "</w:p></w:txbxContent></mc:Fallback></mc:AlternateContent></w:r></w:p>"_ba
        << u"box\n\n"_s;
    // Elements outside the w namespace add nothing, even one named t.
    QTest::newRow("other namespaces ignored")
        << "<w:p><x:t xmlns:x=\"urn:other\">no</x:t><w:r><w:t>yes</w:t></w:r></w:p>"_ba << u"yes\n"_s;
}

void TestOfficeDocument::readsDocumentXml()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    const QByteArray xml = documentXml(body);
    QCOMPARE(vellora::text::documentXmlText(xml), std::optional<QString>(expected));
    // The same part inside a zip, as the document reader gets it.
    QCOMPARE(vellora::text::officeDocumentText(
                 zipOf("word/document.xml"_ba, deflated(xml), crcOf(xml), quint32(xml.size()))),
             std::optional<QString>(expected));
}

void TestOfficeDocument::refusesBrokenArchives_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray xml = documentXml("<w:p><w:r><w:t>x</w:t></w:r></w:p>"_ba);

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not a zip") << "This is plain text, not a document."_ba;
    // Only word/document.xml counts as the main part; an archive without it gives nullopt.
    QTest::newRow("no main part") << zipOf("word/other.xml"_ba, deflated(xml), crcOf(xml),
                                           quint32(xml.size()));
    QTest::newRow("main part not XML")
        << zipOf("word/document.xml"_ba, deflated("<w:document><w:p>"_ba), crcOf("<w:document><w:p>"_ba), 17);
    QTest::newRow("main part with a wrong checksum")
        << zipOf("word/document.xml"_ba, deflated(xml), crcOf(xml) ^ 1, quint32(xml.size()));
    QTest::newRow("main part's deflate data cut")
        << zipOf("word/document.xml"_ba, deflated(xml).first(10), crcOf(xml), quint32(xml.size()));
    const QByteArray whole = zipOf("word/document.xml"_ba, deflated(xml), crcOf(xml), quint32(xml.size()));
    // 30 bytes take the 22-byte end record and the last 8 bytes of the 63-byte central entry.
    QTest::newRow("archive cut before its directory") << whole.first(whole.size() - 30);
}

void TestOfficeDocument::refusesBrokenArchives()
{
    QFETCH(QByteArray, bytes);
    QCOMPARE(vellora::text::officeDocumentText(bytes), std::nullopt);
}

QTEST_GUILESS_MAIN(TestOfficeDocument)
#include "tst_officedocument.moc"
