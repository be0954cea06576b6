/*
 * Converts index-set ranges to and from a flat byte string holding two varints per range, location
 * first. Decoding bounds the count by the byte length before it allocates, and it refuses input
 * that is not used up exactly.
 */
#include "platform/keyed/rangedata.h"

namespace vellora::keyed {

namespace {

// For example, 300 (0x12C) is written as 0xAC (low seven bits 0x2C with the continuation bit set),
// then 0x02.
void appendVarint(QByteArray &bytes, quint64 value)
{
    while (value >= 0x80) {
        bytes.append(static_cast<char>((value & 0x7F) | 0x80));
        value >>= 7;
    }
    bytes.append(static_cast<char>(value));
}

// Advances `position` past every byte it reads, even when it fails. It gives nullopt when the
// bytes run out mid-varint or the value needs more than 64 bits. Shift 63 is the tenth byte.
std::optional<quint64> readVarint(const QByteArray &bytes, qsizetype &position)
{
    quint64 value = 0;
    for (int shift = 0; position < bytes.size(); shift += 7) {
        const auto byte = static_cast<quint8>(bytes.at(position++));
        const quint64 group = byte & 0x7F;
        // The tenth byte may carry only the top bit of a 64-bit value.
        if (shift == 63 && group > 1)
            return std::nullopt;
        value |= group << shift;
        if (!(byte & 0x80))
            return value;
        // A tenth byte that still asks for more would need an eleventh.
        if (shift == 63)
            return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

QByteArray encodeRangeData(const QList<IndexRange> &ranges)
{
    QByteArray bytes;
    for (const IndexRange &range : ranges) {
        appendVarint(bytes, range.location);
        appendVarint(bytes, range.length);
    }
    return bytes;
}

std::optional<QList<IndexRange>> decodeRangeData(const QByteArray &bytes, quint64 count)
{
    // Every varint takes at least one byte, which bounds the count before anything is allocated.
    if (count > static_cast<quint64>(bytes.size()) / 2)
        return std::nullopt;
    QList<IndexRange> ranges;
    // The check above bounds `count` by the byte length, so this reservation stays bounded too.
    ranges.reserve(static_cast<qsizetype>(count));
    qsizetype position = 0;
    for (quint64 i = 0; i < count; ++i) {
        const std::optional<quint64> location = readVarint(bytes, position);
        const std::optional<quint64> length = location ? readVarint(bytes, position) : std::nullopt;
        if (!length)
            return std::nullopt;
        ranges.append({*location, *length});
    }
    // Trailing bytes are refused, so the bytes must hold exactly `count` ranges.
    if (position != bytes.size())
        return std::nullopt;
    return ranges;
}

} // namespace vellora::keyed
