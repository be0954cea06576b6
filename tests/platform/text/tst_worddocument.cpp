/*
 * Checks vellora::text::wordDocumentText on Word 97 files built in memory: build() lays out a
 * WordDocument stream with a header followed by the pieces' bytes and a table stream that holds
 * the piece table, then compoundfilebuilder wraps both in a compound file. Accepted input must
 * give exact text, where \r becomes \n and field codes drop out. Refused input comes from a damage
 * callback that edits the streams before wrapping, or from edits to the finished file, and must
 * give std::nullopt. A LibreOffice fixture is read whole and also cut at several lengths.
 */
#include "compoundfilebuilder.h"
#include "platform/text/worddocument.h"

#include <QFile>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;
using compoundfilebuilder::putLe16;
using compoundfilebuilder::putLe32;

namespace {

// The pieces' bytes start at this offset in the WordDocument stream; the bytes before it are the
// header that build() fills in.
constexpr qsizetype TextOffset = 1024;
// build() writes the piece table's offset and length in the table stream here, and several damage
// rows overwrite the same place.
constexpr qsizetype ClxPairAt = 154 + 33 * 8;

struct Piece
{
    QByteArray stored; // cp1252 bytes, or UTF-16LE when not compressed
    // Compressed pieces take one byte per character, the others two.
    bool compressed = true;
};

Piece compressed(const QByteArray &cp1252)
{
    return {cp1252, true};
}

Piece utf16(const QString &text)
{
    QByteArray stored;
    for (const QChar c : text) {
        // Each UTF-16 code unit is stored low byte first; QString already holds characters beyond
        // the BMP as two surrogate units.
        stored.append(char(c.unicode() & 0xFF));
        stored.append(char(c.unicode() >> 8));
    }
    return {stored, false};
}

// A Word 97 document: the pieces' bytes one after another in the WordDocument stream, the
// piece table at the start of the table stream. damage() may change both streams before they
// are written into the compound file.
struct WordFile
{
    QList<Piece> pieces;
    // Puts the real table in 1Table and sets the header bit that names it.
    bool secondTable = false;
    std::function<void(QByteArray &document, QByteArray &table)> damage;
};

QByteArray build(const WordFile &word)
{
    // The header region starts zeroed, and only the fields set below carry values.
    QByteArray document(TextOffset, '\0');
    putLe16(document, 0, 0xA5EC);
    putLe16(document, 2, 0xC1);
    // 0x0200 makes the reader use 1Table; the encrypted row puts 0x0100 in the same word instead.
    putLe16(document, 0x0A, word.secondTable ? 0x0200 : 0);
    putLe16(document, 32, 14);
    putLe16(document, 62, 22);
    // The refusal row for too few offset pairs lowers this value to 20.
    putLe16(document, 152, 0x5D);

    // positions holds character positions starting at 0, one more entry than there are pieces.
    QList<quint32> positions{0};
    QList<quint32> offsets;
    for (const Piece &piece : word.pieces) {
        const auto offset = quint32(document.size());
        // A compressed piece stores its byte offset doubled with the 0x40000000 flag: a piece at
        // byte 1024 is stored as 0x40000800.
        offsets.append(piece.compressed ? (offset * 2) | 0x40000000 : offset);
        document.append(piece.stored);
        // Compressed pieces add their byte count and UTF-16 pieces half of it: one then zwei as
        // UTF-16 gives positions 0, 4, 9.
        positions.append(positions.last() +
                         quint32(piece.compressed ? piece.stored.size() : piece.stored.size() / 2));
    }
    putLe32(document, 76, positions.last()); // characters in the main text

    // n pieces need n + 1 four-byte positions and n eight-byte descriptors, 12n + 4 bytes in all.
    QByteArray pieceTable(positions.size() * 4 + offsets.size() * 8, '\0');
    for (qsizetype i = 0; i < positions.size(); ++i)
        putLe32(pieceTable, i * 4, positions[i]);
    for (qsizetype i = 0; i < offsets.size(); ++i)
        putLe32(pieceTable, positions.size() * 4 + i * 8 + 2, offsets[i]);
    QByteArray table(5, '\0');
    // A lead byte of 2 followed by the piece table's 32-bit length, the layout descriptorAt and
    // the damage rows rely on.
    table[0] = 0x02;
    putLe32(table, 1, quint32(pieceTable.size()));
    table.append(pieceTable);
    // The piece table block begins at offset 0 of the table stream and spans the whole stream.
    putLe32(document, ClxPairAt, 0);
    putLe32(document, ClxPairAt + 4, quint32(table.size()));

    // damage runs after every field is set, so each row can break one of them on its own.
    if (word.damage)
        word.damage(document, table);
    // A decoy in the table stream that is not named, so that reading the wrong one shows.
    const QByteArray decoy(4096, '\x55');
    // With secondTable the real table goes to 1Table and the decoy to 0Table; otherwise the other
    // way round.
    return compoundfilebuilder::build({{u"WordDocument"_s, document},
                                       {u"0Table"_s, word.secondTable ? decoy : table},
                                       {u"1Table"_s, word.secondTable ? table : decoy}});
}

// Offset of the piece descriptor for piece index in a table stream made by build().
qsizetype descriptorAt(const QByteArray &table, qsizetype index)
{
    // Inverts 12n + 4: with two pieces the length is 28, so n is 2 and descriptor 1 starts at 5 +
    // 12 + 8 = 25.
    const qsizetype pieces = (qFromLittleEndian<quint32>(table.constData() + 1) - 4) / 12;
    return 5 + (pieces + 1) * 4 + index * 8;
}

QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(VELLORA_TEXT_FIXTURES) + u'/' + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

} // namespace

class TestWordDocument : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsLibreOfficeDocument();
    void readsPieces_data();
    void readsPieces();
    void refusesDamagedDocuments_data();
    void refusesDamagedDocuments();
    void refusesDamagedCompoundFiles_data();
    void refusesDamagedCompoundFiles();
    void repeatedPiecesGiveNoMoreTextThanTheStreamHolds();
    void cutLibreOfficeDocumentsGiveNoText_data();
    void cutLibreOfficeDocumentsGiveNoText();
};

void TestWordDocument::readsLibreOfficeDocument()
{
    const std::optional<QString> text = vellora::text::wordDocumentText(fixture(u"sample.doc"_s));
    QVERIFY(text);
    QCOMPARE(*text, u"Rechnung Nr. 17: Grüße aus München, Preis 42 €\tnetto\n"
                    u"Second paragraph: Äpfel, Öl, Übermaß and “quotes”.\n"_s);
}

void TestWordDocument::readsPieces_data()
{
    QTest::addColumn<QList<Piece>>("pieces");
    QTest::addColumn<bool>("secondTable");
    QTest::addColumn<QString>("expected");

    // In cp1252, \xFC\xDF give üß, \x80 gives €, and \x84 and \x93 give the low and closing double
    // quotes; \r ends the paragraph as \n.
    QTest::newRow("cp1252 piece") << QList{compressed("Gr\xFC\xDF"
                                                      "e \x80 \x84ok\x93\r")}
                                  << false << u"Grüße € „ok“\n"_s;
    QTest::newRow("UTF-16 piece") << QList{utf16(u"Ελλάδα 日本 €\r"_s)} << false << u"Ελλάδα 日本 €\n"_s;
    // Compressed and UTF-16 pieces are joined in piece table order.
    QTest::newRow("pieces in order") << QList{compressed("one "), utf16(u"zwei "_s), compressed("three\r")}
                                     << false << u"one zwei three\n"_s;
    QTest::newRow("table in 1Table") << QList{compressed("second table\r")} << true << u"second table\n"_s;
    // \x0B and \x0C give a newline, \x07 a tab and \x1E a hyphen, while \x1F, \x01 and \x08 leave
    // nothing.
    QTest::newRow("marks") << QList{compressed("a\x0B"
                                               "b\x07"
                                               "c\x0C"
                                               "d\x1E"
                                               "e\x1F"
                                               "f\x01\x08g\th\r")}
                           << false << u"a\nb\tc\nd-efg\th\n"_s;
    // Text between \x13 and \x14 is the field code and is dropped; text between \x14 and \x15 is
    // the result and is kept.
    QTest::newRow("field result kept, code left out")
        << QList{compressed("see \x13 HYPERLINK \"https://example.com\" \x14"
                            "the site\x15 now\r")}
        << false << u"see the site now\n"_s;
    // The inner field lies within the outer field's code, so it and its result 1 vanish along with
    // that code and only yes remains.
    QTest::newRow("nested fields") << QList{compressed("\x13 IF \x13 PAGE \x14"
                                                       "1\x15 = 1 \x14yes\x15!\r")}
                                   << false << u"yes!\n"_s;
    // With no \x14, everything up to \x15 counts as code and nothing of the field is shown.
    QTest::newRow("field without separator") << QList{compressed("x\x13 TOC \x15y\r")} << false << u"xy\n"_s;
    // End and separator marks outside any field are dropped and leave the text around them
    // unchanged.
    QTest::newRow("stray field marks") << QList{compressed("a\x15"
                                                           "b\x14"
                                                           "c\r")}
                                       << false << u"abc\n"_s;
}

void TestWordDocument::readsPieces()
{
    QFETCH(QList<Piece>, pieces);
    QFETCH(bool, secondTable);
    QFETCH(QString, expected);

    // The empty third member means no damage callback.
    const std::optional<QString> text = vellora::text::wordDocumentText(build({pieces, secondTable, {}}));
    QVERIFY(text);
    QCOMPARE(*text, expected);
}

using Damage = std::function<void(QByteArray &document, QByteArray &table)>;

void TestWordDocument::refusesDamagedDocuments_data()
{
    QTest::addColumn<Damage>("damage");

    QTest::newRow("not a Word header")
        << Damage([](QByteArray &document, QByteArray &) { document[0] = 'X'; });
    // Only the word at offset 2 changes, from the 0xC1 that build() writes.
    QTest::newRow("Word 95 header") << Damage(
        [](QByteArray &document, QByteArray &) { putLe16(document, 2, 0x65); });
    QTest::newRow("encrypted") << Damage(
        [](QByteArray &document, QByteArray &) { putLe16(document, 0x0A, 0x0100); });
    // A 40-byte stream ends before the later header fields that build() sets.
    QTest::newRow("header cut short")
        << Damage([](QByteArray &document, QByteArray &) { document.truncate(40); });
    QTest::newRow("too few offset pairs")
        << Damage([](QByteArray &document, QByteArray &) { putLe16(document, 152, 20); });
    QTest::newRow("piece table offset beyond the table stream")
        << Damage([](QByteArray &document, QByteArray &) { putLe32(document, ClxPairAt, 0x7FFFFFF0); });
    QTest::newRow("piece table length beyond the table stream")
        << Damage([](QByteArray &document, QByteArray &) { putLe32(document, ClxPairAt + 4, 0xFFFFFFFF); });
    // With a lead byte other than 2, no piece table is found where build() put one.
    QTest::newRow("no piece table") << Damage([](QByteArray &, QByteArray &table) { table[0] = 0x03; });
    QTest::newRow("property run past the end")
        << Damage([](QByteArray &, QByteArray &table) { table = QByteArray("\x01\xFF\x7F", 3); });
    // Claims the whole table size, though the lead byte and the length field take five bytes
    // before the piece table.
    QTest::newRow("piece table length claims too much")
        << Damage([](QByteArray &, QByteArray &table) { putLe32(table, 1, quint32(table.size())); });
    // The length drops by one, so it is no longer 12n + 4; the table and its recorded length
    // shrink with it, so only that check fails.
    QTest::newRow("piece table not whole pieces") << Damage([](QByteArray &document, QByteArray &table) {
        putLe32(table, 1, qFromLittleEndian<quint32>(table.constData() + 1) - 1);
        putLe32(document, ClxPairAt + 4, quint32(table.size() - 1));
        table.chop(1);
    });
    // Offset 9 holds the second position, 3000, which becomes 100000 and so lies beyond the next
    // one, 3600.
    QTest::newRow("positions go backwards")
        << Damage([](QByteArray &, QByteArray &table) { putLe32(table, 9, 100000); });
    QTest::newRow("piece after the stream end") << Damage([](QByteArray &, QByteArray &table) {
        // Descriptor 1 keeps the compressed flag but points far past the end of the stream.
        putLe32(table, descriptorAt(table, 1) + 2, 0x40000000 | (0x3FFFFFF0));
    });
    QTest::newRow("UTF-16 piece runs past the stream end")
        << Damage([](QByteArray &document, QByteArray &table) {
               // Without the flag the offset is used as is: 600 UTF-16 characters need 1200 bytes,
               // but only 2 remain.
               putLe32(table, descriptorAt(table, 1) + 2, quint32(document.size() - 2));
           });
}

void TestWordDocument::refusesDamagedDocuments()
{
    QFETCH(Damage, damage);
    // Long pieces so that the second starts well inside the stream.
    const WordFile word{{compressed(QByteArray(3000, 'a')), utf16(QString(600, u'b'))}, false, damage};
    QCOMPARE(vellora::text::wordDocumentText(build(word)), std::nullopt);
}

void TestWordDocument::refusesDamagedCompoundFiles_data()
{
    QTest::addColumn<std::function<void(QByteArray &)>>("damage");
    // build() writes the streams' sectors first (WordDocument from sector 0, 0Table after
    // it), then the directory, then the allocation table.
    const auto fatAt = [](const QByteArray &file) {
        // Offset 0x4C holds the allocation table's sector number; sector n starts at byte (n + 1)
        // * 512, after the 512-byte header.
        return (qFromLittleEndian<quint32>(file.constData() + 0x4C) + 1) * 512;
    };
    const auto directoryAt = [](const QByteArray &file) {
        // Offset 0x30 holds the directory's first sector, turned into a byte offset the same way.
        return (qFromLittleEndian<quint32>(file.constData() + 0x30) + 1) * 512;
    };

    QTest::newRow("no signature") << std::function<void(QByteArray &)>([](QByteArray &file) { file[3] = 0; });
    QTest::newRow("odd sector size") << std::function<void(QByteArray &)>(
        [](QByteArray &file) { file[0x1E] = 10; });
    QTest::newRow("allocation table beyond the file")
        << std::function<void(QByteArray &)>([](QByteArray &file) { putLe32(file, 0x4C, 0x00FFFFFF); });
    QTest::newRow("more allocation sectors than the file has")
        << std::function<void(QByteArray &)>([](QByteArray &file) { putLe32(file, 0x2C, 0x01000000); });
    QTest::newRow("directory beyond the file")
        << std::function<void(QByteArray &)>([](QByteArray &file) { putLe32(file, 0x30, 0x00FFFFFF); });
    QTest::newRow("stream chain loops") << std::function<void(QByteArray &)>([fatAt](QByteArray &file) {
        putLe32(file, fatAt(file) + 3 * 4, 0); // WordDocument's fourth sector leads back to its first
    });
    QTest::newRow("stream chain leaves the table") << std::function<void(QByteArray &)>(
        [fatAt](QByteArray &file) { putLe32(file, fatAt(file) + 1 * 4, 0x7FFFFFFF); });
    QTest::newRow("stream chain ends early") << std::function<void(QByteArray &)>(
        [fatAt](QByteArray &file) { putLe32(file, fatAt(file) + 1 * 4, compoundfilebuilder::EndOfChain); });
    QTest::newRow("directory links loop")
        << std::function<void(QByteArray &)>([directoryAt](QByteArray &file) {
               const qsizetype directory = directoryAt(file);
               putLe32(file, directory + 0x4C, 2);           // the root's tree starts at 0Table,
               putLe32(file, directory + 2 * 128 + 0x48, 2); // which links to itself
           });
    QTest::newRow("stream size beyond the file") << std::function<void(QByteArray &)>(
        [directoryAt](QByteArray &file) { putLe32(file, directoryAt(file) + 128 + 0x78, 0x7FFFFFFF); });
    QTest::newRow("no root entry") << std::function<void(QByteArray &)>(
        [directoryAt](QByteArray &file) { file[directoryAt(file) + 0x42] = 1; });
}

void TestWordDocument::refusesDamagedCompoundFiles()
{
    QFETCH(std::function<void(QByteArray &)>, damage);
    QByteArray file = build({{compressed("some text\r")}, false, {}});
    // The undamaged file must read first, so the later failure comes from the damage alone.
    QVERIFY(vellora::text::wordDocumentText(file));
    damage(file);
    QCOMPARE(vellora::text::wordDocumentText(file), std::nullopt);
}

void TestWordDocument::repeatedPiecesGiveNoMoreTextThanTheStreamHolds()
{
    // 4,000 pieces that all point at the same 4,000 bytes would make 16 million characters.
    constexpr int Pieces = 4000;
    const WordFile word{
        {compressed(QByteArray(Pieces, 'x'))}, false, [](QByteArray &document, QByteArray &table) {
            QByteArray pieceTable;
            for (quint32 i = 0; i <= Pieces; ++i) {
                pieceTable.append(4, '\0');
                // Piece i starts at character i * 4000, so the 4000 pieces claim 16 million
                // characters.
                putLe32(pieceTable, pieceTable.size() - 4, i * Pieces);
            }
            for (int i = 0; i < Pieces; ++i) {
                pieceTable.append(8, '\0');
                // Every descriptor names byte 1024 as a compressed piece, the same 4000 bytes; the
                // offset sits 6 bytes before the end of each descriptor.
                putLe32(pieceTable, pieceTable.size() - 6, quint32(TextOffset * 2) | 0x40000000);
            }
            table = QByteArray("\x02\0\0\0\0", 5) + pieceTable;
            putLe32(table, 1, quint32(pieceTable.size()));
            putLe32(document, ClxPairAt + 4, quint32(table.size()));
            // The header's character count matches the table, so only the repetition is left for
            // the reader to bound.
            putLe32(document, 76, Pieces * Pieces);
        }};
    const std::optional<QString> text = vellora::text::wordDocumentText(build(word));
    QVERIFY(text);
    // The bound is the WordDocument stream's own size, 1024 header bytes plus 4000 text bytes,
    // with 4096 to spare.
    QVERIFY2(text->size() <= TextOffset + Pieces + 4096, qPrintable(QString::number(text->size())));
    // At least one piece's worth of text must still come out.
    QVERIFY(text->size() >= Pieces);
}

void TestWordDocument::cutLibreOfficeDocumentsGiveNoText_data()
{
    QTest::addColumn<qsizetype>("length");
    const qsizetype size = fixture(u"sample.doc"_s).size();
    // 512 bytes hold only the compound file header.
    QTest::newRow("header only") << qsizetype(512);
    QTest::newRow("half") << size / 2;
    QTest::newRow("last sector missing") << size - 512;
    QTest::newRow("one byte short") << size - 1;
}

void TestWordDocument::cutLibreOfficeDocumentsGiveNoText()
{
    QFETCH(qsizetype, length);
    // first(length) keeps the leading bytes, so streams lose their tails or whole sectors.
    QCOMPARE(vellora::text::wordDocumentText(fixture(u"sample.doc"_s).first(length)), std::nullopt);
}

QTEST_GUILESS_MAIN(TestWordDocument)
#include "tst_worddocument.moc"
