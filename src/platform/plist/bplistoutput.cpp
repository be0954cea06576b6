/*
 * Builds a bplist00 file incrementally. The constructor writes the header, callers then emit
 * objects through the write methods, and finish() appends the offset table and trailer from the
 * object offsets that callers pass in. All multi-byte values are written big-endian. take() keeps
 * a raw write pointer into the growing buffer, so pointers from it and from at() go stale on the
 * next write. finish() moves the buffer out and leaves the output empty.
 */
#include "platform/plist/bplistoutput.h"

#include "platform/plist/bplistformat.h"

#include <QtEndian>

#include <bit>
#include <cstring>

namespace vellora::plist {

namespace {

bool isAscii(QStringView string)
{
    for (const QChar c : string) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

} // namespace

// Used for integer, UID and offset widths. Example: 300 needs 2 bytes and 70000 needs 4.
unsigned bytesNeeded(quint64 value)
{
    if (value <= 0xFF)
        return 1;
    if (value <= 0xFFFF)
        return 2;
    if (value <= 0xFFFFFFFF)
        return 4;
    return 8;
}

BinaryOutput::BinaryOutput()
{
    std::memcpy(take(bplist::HeaderSize), bplist::Magic.data(), bplist::HeaderSize);
}

void BinaryOutput::writeMarker(uchar type, quint64 count)
{
    // Counts 0 to 14 go in the low nibble; from 15 on, 0xnF is followed by an integer. Example: a
    // 20-byte string becomes 0x5F 0x10 0x14.
    if (count < bplist::CountFollows) {
        putByte(uchar(type | count));
        return;
    }
    putByte(type | bplist::CountFollows);
    writeInteger(count);
}

void BinaryOutput::writeInteger(quint64 value)
{
    const unsigned width = bytesNeeded(value);
    // The low nibble is log2 of the width, so 1, 2, 4 and 8 bytes give 0, 1, 2 and 3.
    putByte(uchar(bplist::Integer | std::countr_zero(width)));
    putUnsigned(value, width);
}

void BinaryOutput::writeString(QStringView string)
{
    const qsizetype length = string.size();
    // A string whose units are all below 0x80 takes one byte per character; otherwise it is
    // written as UTF-16 units, each counted once.
    if (isAscii(string)) {
        writeMarker(bplist::AsciiString, quint64(length));
        uchar *p = take(length);
        const QChar *chars = string.data();
        for (qsizetype i = 0; i < length; ++i)
            p[i] = uchar(chars[i].unicode());
    } else {
        writeMarker(bplist::Utf16String, quint64(length));
        qToBigEndian<char16_t>(string.utf16(), length, take(2 * length));
    }
}

void BinaryOutput::writeData(QByteArrayView data)
{
    writeMarker(bplist::Data, quint64(data.size()));
    // Empty data writes only the marker 0x40.
    if (!data.isEmpty())
        std::memcpy(take(data.size()), data.data(), size_t(data.size()));
}

void BinaryOutput::writeReal(double real)
{
    putByte(bplist::Float64);
    putUnsigned(std::bit_cast<quint64>(real), 8);
}

void BinaryOutput::writeUid(quint64 uid)
{
    const unsigned width = bytesNeeded(uid);
    // The low nibble is the width minus one; bytesNeeded() limits widths to 1, 2, 4 or 8.
    putByte(uchar(bplist::Uid | (width - 1)));
    putUnsigned(uid, width);
}

void BinaryOutput::writeScalar(const Value &scalar)
{
    switch (scalar.type()) {
    case Type::Integer:
        // A 0x14 marker, eight zero bytes, then the value: the form the reader takes as unsigned.
        if (scalar.isUnsignedAboveInt64()) {
            // Beyond INT64_MAX only the 128-bit form holds the value as a positive number.
            putByte(bplist::Integer | 4);
            putUnsigned(0, 8);
            putUnsigned(scalar.toUnsigned(), 8);
        } else if (scalar.toInteger() < 0) {
            // Negative values always take 8 bytes of two's complement; -1 becomes 0x13 followed by
            // eight FF bytes.
            putByte(bplist::Integer | 3);
            putUnsigned(quint64(scalar.toInteger()), 8);
        } else {
            writeInteger(quint64(scalar.toInteger()));
        }
        break;
    case Type::Real:
        if (scalar.isFloat32()) {
            putByte(bplist::Float32);
            putUnsigned(std::bit_cast<quint32>(float(scalar.toReal())), 4);
        } else {
            writeReal(scalar.toReal());
        }
        break;
    case Type::Date:
        putByte(bplist::DateFloat64);
        putUnsigned(std::bit_cast<quint64>(scalar.toDate()), 8);
        break;
    case Type::Boolean:
        putByte(scalar.toBool() ? bplist::True : bplist::False);
        break;
    case Type::Uid:
        writeUid(scalar.toUid());
        break;
    default:
        break;
    }
}

void BinaryOutput::writeRefs(const quint32 *refs, size_t count, unsigned width)
{
    // Each reference is stored big-endian in `width` bytes, so the caller chooses a width that
    // holds every reference.
    uchar *p = take(qsizetype(count * width));
    for (size_t i = 0; i < count; ++i, p += width) {
        quint64 ref = refs[i];
        for (unsigned b = width; b-- > 0; ref >>= 8)
            p[b] = uchar(ref);
    }
}

QByteArray BinaryOutput::finish(const std::vector<quint64> &offsets, unsigned refSize, quint64 topObject)
{
    // The table begins where the objects end, and its entry width comes from its own position,
    // which is above every object offset. Example: a table at 70000 gets 4-byte offsets.
    const quint64 tableOffset = quint64(m_used);
    const unsigned offsetSize = bytesNeeded(tableOffset);
    uchar *table = take(qsizetype(offsets.size() * offsetSize));
    for (const quint64 offset : offsets) {
        quint64 value = offset;
        for (unsigned b = offsetSize; b-- > 0; value >>= 8)
            table[b] = uchar(value);
        table += offsetSize;
    }
    uchar *trailer = take(bplist::TrailerSize);
    // Same trailer layout that BinaryObjects::open() reads.
    std::memset(trailer, 0, 6);
    trailer[6] = uchar(offsetSize);
    trailer[7] = uchar(refSize);
    qToBigEndian<quint64>(offsets.size(), trailer + 8);
    qToBigEndian<quint64>(topObject, trailer + 16);
    qToBigEndian<quint64>(tableOffset, trailer + 24);
    // take() over-allocates, so the array is cut to the bytes written before it is moved out.
    m_bytes.truncate(m_used);
    m_data = nullptr;
    m_used = 0;
    return std::move(m_bytes);
}

} // namespace vellora::plist
