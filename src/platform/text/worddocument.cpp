#include "platform/text/worddocument.h"

#include "platform/text/charsetdecoding.h"
#include "platform/text/compoundfile.h"
#include "platform/text/littleendian.h"

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace vellora::text {

namespace {

constexpr quint16 WordIdentifier = 0xA5EC;
// Word 97 and every later version of the binary format; older ones lay the header out otherwise.
constexpr quint16 MinimumFormatVersion = 0xC0;
constexpr quint16 EncryptedFlag = 0x0100;
constexpr quint16 SecondTableFlag = 0x0200;
// Position of the piece table's (offset, length) pair among the header's offset pairs.
constexpr quint64 ClxPairIndex = 33;
constexpr quint8 PropertyModifiers = 0x01;
constexpr quint8 PieceTable = 0x02;
constexpr quint64 PieceDescriptorSize = 8;
constexpr quint32 CompressedFlag = 0x40000000;

struct Header
{
    bool secondTable = false;
    quint32 textLength = 0;
    quint32 clxOffset = 0;
    quint32 clxLength = 0;
};

// The fixed part of the header, then three variable-length arrays whose counts precede them.
std::optional<Header> readHeader(QByteArrayView stream)
{
    if (!holds(stream, 0, 34) || le16(stream, 0) != WordIdentifier || le16(stream, 2) < MinimumFormatVersion)
        return std::nullopt;
    const quint16 flags = le16(stream, 0x0A);
    if (flags & EncryptedFlag)
        return std::nullopt;
    const quint64 shortCount = le16(stream, 32);
    const quint64 longCountAt = 34 + shortCount * 2;
    if (!holds(stream, longCountAt, 2))
        return std::nullopt;
    const quint64 longCount = le16(stream, longCountAt);
    const quint64 longsAt = longCountAt + 2;
    const quint64 pairCountAt = longsAt + longCount * 4;
    // The text length is the fourth long.
    if (longCount < 4 || !holds(stream, pairCountAt, 2))
        return std::nullopt;
    const quint64 pairCount = le16(stream, pairCountAt);
    const quint64 clxAt = pairCountAt + 2 + ClxPairIndex * 8;
    if (pairCount <= ClxPairIndex || !holds(stream, clxAt, 8))
        return std::nullopt;
    Header header;
    header.secondTable = flags & SecondTableFlag;
    header.textLength = le32(stream, longsAt + 12);
    header.clxOffset = le32(stream, clxAt);
    header.clxLength = le32(stream, clxAt + 4);
    return header;
}

// The piece table: character positions and, for each piece between two of them, where its
// text lies in the WordDocument stream and whether it is stored as cp1252 bytes or UTF-16.
std::optional<QByteArrayView> pieceTable(QByteArrayView clx)
{
    quint64 at = 0;
    while (holds(clx, at, 1) && quint8(clx[qsizetype(at)]) == PropertyModifiers) {
        if (!holds(clx, at + 1, 2))
            return std::nullopt;
        at += 3 + le16(clx, at + 1);
    }
    if (!holds(clx, at, 5) || quint8(clx[qsizetype(at)]) != PieceTable)
        return std::nullopt;
    const quint32 length = le32(clx, at + 1);
    if (!holds(clx, at + 5, length))
        return std::nullopt;
    return clx.sliced(qsizetype(at + 5), qsizetype(length));
}

std::optional<QString> pieceText(QByteArrayView table, quint32 textLength, QByteArrayView document)
{
    if (table.size() < 4 || (table.size() - 4) % (4 + PieceDescriptorSize) != 0)
        return std::nullopt;
    const quint64 pieces = quint64(table.size() - 4) / (4 + PieceDescriptorSize);
    const quint64 descriptorsAt = (pieces + 1) * 4;
    // Positions start at 0 and never go back; a table that breaks this anywhere is damaged.
    if (le32(table, 0) != 0)
        return std::nullopt;
    for (quint64 i = 0; i < pieces; ++i) {
        if (le32(table, (i + 1) * 4) < le32(table, i * 4))
            return std::nullopt;
    }
    QString text;
    for (quint64 i = 0; i < pieces && quint32(text.size()) < textLength; ++i) {
        const quint32 start = le32(table, i * 4);
        const quint32 end = le32(table, (i + 1) * 4);
        const quint32 count = std::min(end, textLength) - std::min(start, textLength);
        const quint32 position = le32(table, descriptorsAt + i * PieceDescriptorSize + 2);
        if (position & CompressedFlag) {
            const quint64 offset = (position & ~CompressedFlag) / 2;
            if (!holds(document, offset, count))
                return std::nullopt;
            const std::optional<QString> decoded = decodeCharset(
                document.sliced(qsizetype(offset), count), codePageCharset(1252), InvalidBytes::Replace);
            if (!decoded)
                return std::nullopt;
            text.append(*decoded);
        } else {
            if (!holds(document, position, quint64(count) * 2))
                return std::nullopt;
            for (quint32 c = 0; c < count; ++c)
                text.append(QChar(le16(document, position + quint64(c) * 2)));
        }
    }
    return text;
}

// Turns Word's marks into plain characters. A field is stored as begin mark, instructions,
// separator, result, end mark; fields nest, and only their results are text.
QString plainCharacters(QStringView stored)
{
    QString text;
    text.reserve(stored.size());
    // For each open field: whether its separator has been seen. A character is text only while
    // no open field is still in its instructions.
    std::vector<bool> fields;
    qsizetype inInstructions = 0;
    for (const QChar c : stored) {
        switch (c.unicode()) {
        case 0x13:
            fields.push_back(false);
            ++inInstructions;
            continue;
        case 0x14:
            if (!fields.empty() && !fields.back()) {
                fields.back() = true;
                --inInstructions;
            }
            continue;
        case 0x15:
            if (!fields.empty()) {
                if (!fields.back())
                    --inInstructions;
                fields.pop_back();
            }
            continue;
        default:
            break;
        }
        if (inInstructions > 0)
            continue;
        switch (c.unicode()) {
        case 0x0D: // paragraph end
        case 0x0B: // line break
        case 0x0C: // page or section break
            text.append(u'\n');
            break;
        case 0x07: // table cell or row end
            text.append(u'\t');
            break;
        case 0x09:
            text.append(u'\t');
            break;
        case 0x1E: // non-breaking hyphen
            text.append(u'-');
            break;
        default:
            // Other control characters anchor pictures, footnotes and drawings: no text.
            if (c.unicode() >= 0x20)
                text.append(c);
            break;
        }
    }
    return text;
}

} // namespace

std::optional<QString> wordDocumentText(QByteArrayView bytes)
{
    const std::optional<CompoundFile> file = CompoundFile::open(bytes);
    if (!file)
        return std::nullopt;
    const std::optional<QByteArray> document = file->stream(u"WordDocument");
    if (!document)
        return std::nullopt;
    const std::optional<Header> header = readHeader(*document);
    if (!header)
        return std::nullopt;
    const std::optional<QByteArray> table = file->stream(header->secondTable ? u"1Table" : u"0Table");
    if (!table || !holds(*table, header->clxOffset, header->clxLength))
        return std::nullopt;
    const std::optional<QByteArrayView> pieces =
        pieceTable(QByteArrayView(*table).sliced(header->clxOffset, header->clxLength));
    if (!pieces)
        return std::nullopt;
    // Pieces may point at the same bytes again and again; honest ones never hold more
    // characters than the stream has bytes, so a larger claim is cut there.
    const quint32 textLength = quint32(std::min<quint64>(header->textLength, quint64(document->size())));
    const std::optional<QString> stored = pieceText(*pieces, textLength, *document);
    if (!stored)
        return std::nullopt;
    return plainCharacters(*stored);
}

} // namespace vellora::text
