/*
 * Reads the object table of a binary property list in place. open() checks the header and the
 * 32-byte trailer against the file size; object() then decodes one marker at a time and checks
 * that its payload ends before the offset table. The other getters (reference, string, data,
 * scalar, uid) read straight from the bytes of an Object that object() has already accepted, so
 * they make no bounds checks of their own. Multi-byte fields are big-endian and assembled by
 * readUnsigned. Every bound is measured against m_tableOffset, the first byte past the object
 * area.
 */
#include "platform/plist/bplistobjects.h"

#include "platform/plist/bplistformat.h"
#include "platform/plist/plistio.h"

#include <QtEndian>

#include <bit>
#include <cstring>
#include <limits>

namespace vellora::plist {

using namespace Qt::StringLiterals;

namespace {

// Stores the message only when the caller passed a string, and returns false so that checks can
// end with `return fail(...)`.
bool fail(QString *errorString, const QString &message)
{
    if (errorString)
        *errorString = message;
    return false;
}

// Prefixes the object's index, giving messages such as "object 7: integer runs into the offset
// table".
bool failObject(QString *errorString, quint64 index, const QString &message)
{
    return fail(errorString, u"object %1: %2"_s.arg(index).arg(message));
}

} // namespace

std::optional<BinaryObjects> BinaryObjects::open(QByteArrayView bytes, QString *errorString)
{
    BinaryObjects table;
    table.m_bytes = reinterpret_cast<const uchar *>(bytes.data());
    table.m_size = quint64(bytes.size());
    const quint64 size = table.m_size;
    // The smallest frame is the 8-byte header, one object byte and the 32-byte trailer, 41 bytes
    // in all; anything shorter cannot even hold the trailer read below.
    if (size < quint64(bplist::HeaderSize + 1 + bplist::TrailerSize)) {
        fail(errorString, u"file too short (%1 bytes)"_s.arg(size));
        return std::nullopt;
    }
    if (std::memcmp(table.m_bytes, bplist::Magic.data(), bplist::HeaderSize) != 0) {
        fail(errorString, u"not a bplist00 file"_s);
        return std::nullopt;
    }

    // Trailer layout: 6 unused bytes, the offset size at 6 and the reference size at 7, then three
    // 8-byte big-endian fields: the object count, the top object index and the position of the
    // offset table.
    const quint64 trailer = size - bplist::TrailerSize;
    const unsigned offsetSize = table.m_offsetSize = table.m_bytes[trailer + 6];
    const unsigned refSize = table.m_refSize = table.m_bytes[trailer + 7];
    const quint64 count = table.m_objectCount = table.readUnsigned(trailer + 8, 8);
    const quint64 top = table.m_topObject = table.readUnsigned(trailer + 16, 8);
    const quint64 tableOffset = table.m_tableOffset = table.readUnsigned(trailer + 24, 8);

    // Only the first failing check sets the message, and later checks rely on earlier ones, such
    // as offsetSize being at least 1 before the division. Example: size 100 puts the trailer at
    // 68; with the table at 60 and 2-byte offsets, 8 / 2 = 4 with remainder 0, so count must be
    // exactly 4.
    QString message;
    if (offsetSize < 1 || offsetSize > 8)
        message = u"invalid offset size %1 in trailer"_s.arg(offsetSize);
    else if (refSize < 1 || refSize > 8)
        message = u"invalid object reference size %1 in trailer"_s.arg(refSize);
    else if (count < 1)
        message = u"no objects"_s;
    else if (top >= count)
        message = u"top object %1 out of range (%2 objects)"_s.arg(top).arg(count);
    else if (tableOffset < quint64(bplist::HeaderSize + 1))
        message = u"offset table at %1 overlaps the header"_s.arg(tableOffset);
    // The file must consist of exactly header, objects, offset table and trailer. Dividing
    // instead of multiplying keeps the check free of overflow.
    else if (tableOffset > trailer || (trailer - tableOffset) / offsetSize != count ||
             (trailer - tableOffset) % offsetSize != 0)
        message = u"offset table (%1 entries of %2 bytes at %3) does not fit the file size %4"_s.arg(count)
                      .arg(offsetSize)
                      .arg(tableOffset)
                      .arg(size);
    else if (refSize < 8 && count >= (quint64(1) << (8 * refSize)))
        message = u"%1-byte object references cannot address %2 objects"_s.arg(refSize).arg(count);
    else if (offsetSize < 8 && tableOffset >= (quint64(1) << (8 * offsetSize)))
        message = u"%1-byte offsets cannot address the offset table at %2"_s.arg(offsetSize).arg(tableOffset);
    // A single message check covers every failure in the chain above.
    if (!message.isEmpty()) {
        fail(errorString, message);
        return std::nullopt;
    }
    // The table keeps a raw pointer into `bytes`, which is why the caller must keep them alive.
    return table;
}

// Assembles a big-endian unsigned value of `width` bytes (0 to 8) with no bounds check, so callers
// first prove that the bytes exist. Example: 01 02 at width 2 gives 0x0102 = 258.
quint64 BinaryObjects::readUnsigned(quint64 position, unsigned width) const
{
    quint64 result = 0;
    for (unsigned i = 0; i < width; ++i)
        result = (result << 8) | m_bytes[position + i];
    return result;
}

// Whether `count` items of `width` bytes from `position` end at or before the offset table.
// Dividing keeps a huge count taken from the file from overflowing. Example: position 50 with the
// table at 60 and width 2 accepts a count of up to 5.
bool BinaryObjects::fits(quint64 position, quint64 count, quint64 width) const
{
    return position <= m_tableOffset && count <= (m_tableOffset - position) / width;
}

// Reads the integer object that holds a count too large for a marker's low nibble.
bool BinaryObjects::readCount(quint64 index, quint64 &position, quint64 &count, QString *errorString) const
{
    if (position >= m_tableOffset)
        return failObject(errorString, index, u"count runs into the offset table"_s);
    const uchar marker = m_bytes[position];
    // Only integer markers of 1, 2, 4 or 8 bytes (low nibble 0 to 3) may carry a count; the
    // 16-byte form is refused here.
    if ((marker & 0xF0) != bplist::Integer || (marker & 0x0F) > 3)
        return failObject(errorString, index,
                          u"invalid count marker 0x%1"_s.arg(uint(marker), 2, 16, QLatin1Char('0')));
    const unsigned width = 1u << (marker & 0x0F);
    // position is below m_tableOffset, so the subtraction cannot wrap. One byte goes to the
    // marker, and the rest must hold `width` bytes.
    if (m_tableOffset - position - 1 < width)
        return failObject(errorString, index, u"count runs into the offset table"_s);
    count = readUnsigned(position + 1, width);
    // Moves the caller's payload start past the count integer. Example: with 0x4F at 100 and a
    // 2-byte count marker 0x11 at 101, the payload starts at 104.
    position += 1 + width;
    return true;
}

quint64 BinaryObjects::offset(quint64 index) const
{
    return readUnsigned(m_tableOffset + index * m_offsetSize, m_offsetSize);
}

bool BinaryObjects::object(quint64 index, Object &out, QString *errorString) const
{
    const quint64 position = offset(index);
    // An object may start anywhere from just after the header to just before the offset table, so
    // its marker byte can always be read.
    if (position < quint64(bplist::HeaderSize) || position >= m_tableOffset)
        return failObject(errorString, index, u"offset %1 outside the object area"_s.arg(position));

    const uchar marker = m_bytes[position];
    const unsigned low = marker & 0x0F;
    // Starts as Invalid with the payload right after the marker; sized() may move the payload past
    // a count integer.
    out = Object{index, position, Type::Invalid, marker, 0, position + 1};
    const quint64 payload = out.payload;

    switch (marker & 0xF0) {
    case bplist::Simple:
        // Among simple markers only false (0x08) and true (0x09) are accepted; every other simple
        // marker falls through to the unknown-marker error.
        if (marker == bplist::False || marker == bplist::True) {
            out.type = Type::Boolean;
            return true;
        }
        break;
    case bplist::Integer: {
        // A low nibble n means 2^n bytes, so 0 to 4 cover widths of 1 to 16.
        if (low > 4)
            return failObject(errorString, index, u"integer longer than 16 bytes"_s);
        const unsigned width = 1u << low;
        if (!fits(payload, width, 1))
            return failObject(errorString, index, u"integer runs into the offset table"_s);
        // 128-bit: only values that fit 64 bits, signed or unsigned, are representable.
        if (width == 16) {
            // A 16-byte integer is accepted when its high half is zero (an unsigned value) or all
            // ones with the low half's sign bit set (a sign-extended negative). Example: -1 is
            // sixteen FF bytes.
            const quint64 high = readUnsigned(payload, 8);
            const bool negative = (readUnsigned(payload + 8, 8) >> 63) != 0;
            if (high != 0 && !(high == ~quint64(0) && negative))
                return failObject(errorString, index, u"integer outside the 64-bit range"_s);
        }
        out.type = Type::Integer;
        return true;
    }
    case bplist::Real:
        if (marker == bplist::Float32 || marker == bplist::Float64) {
            if (!fits(payload, marker == bplist::Float32 ? 4 : 8, 1))
                return failObject(errorString, index, u"real runs into the offset table"_s);
            out.type = Type::Real;
            return true;
        }
        break;
    case bplist::Date:
        if (marker == bplist::DateFloat64) {
            if (!fits(payload, 8, 1))
                return failObject(errorString, index, u"date runs into the offset table"_s);
            out.type = Type::Date;
            return true;
        }
        break;
    case bplist::Uid: {
        // The low nibble holds the width minus one, so 0x80 is a 1-byte UID and 0x87 an 8-byte
        // one.
        const unsigned width = low + 1;
        if (width > 8)
            return failObject(errorString, index, u"UID longer than 8 bytes"_s);
        if (!fits(payload, width, 1))
            return failObject(errorString, index, u"UID runs into the offset table"_s);
        const quint64 uid = readUnsigned(payload, width);
        if (uid > MaxUid)
            return failObject(errorString, index, u"UID %1 above 2^32-1"_s.arg(uid));
        out.type = Type::Uid;
        return true;
    }
    case bplist::Data:
    case bplist::AsciiString:
    case bplist::Utf16String:
    case bplist::Array:
    case bplist::Set:
    case bplist::Dictionary:
        // Every type whose marker carries a count is handled in sized().
        return sized(index, out, errorString);
    default:
        break;
    }
    // Also reached for high nibbles with no case here and for unmatched low nibbles under the
    // simple, real and date markers.
    return failObject(errorString, index,
                      u"unknown or unsupported marker 0x%1"_s.arg(uint(marker), 2, 16, QLatin1Char('0')));
}

bool BinaryObjects::sized(quint64 index, Object &out, QString *errorString) const
{
    // A low nibble of 0 to 14 is the count itself; 15 means an integer object follows with the
    // count. Example: 0x5F 0x10 0x14 is an ASCII string of 20 bytes.
    out.count = out.marker & 0x0F;
    if (out.count == bplist::CountFollows && !readCount(index, out.payload, out.count, errorString))
        return false;
    const quint64 count = out.count;
    const quint64 payload = out.payload;

    switch (out.marker & 0xF0) {
    case bplist::Data:
        if (!fits(payload, count, 1))
            return failObject(errorString, index,
                              u"data of %1 bytes runs into the offset table"_s.arg(count));
        out.type = Type::Data;
        return true;
    case bplist::AsciiString:
        if (!fits(payload, count, 1))
            return failObject(errorString, index,
                              u"string of %1 bytes runs into the offset table"_s.arg(count));
        // Each byte is checked here so that string() can decode it without any check of its own.
        for (quint64 i = 0; i < count; ++i) {
            if (m_bytes[payload + i] >= 0x80)
                return failObject(errorString, index, u"non-ASCII byte in an ASCII string"_s);
        }
        out.type = Type::String;
        return true;
    case bplist::Utf16String:
        if (!fits(payload, count, 2))
            return failObject(errorString, index,
                              u"string of %1 UTF-16 units runs into the offset table"_s.arg(count));
        out.type = Type::String;
        return true;
    case bplist::Array:
    // Sets are reported as Array, so readers walk both the same way.
    case bplist::Set:
        if (!fits(payload, count, m_refSize))
            return failObject(errorString, index,
                              u"array of %1 references runs into the offset table"_s.arg(count));
        out.type = Type::Array;
        return true;
    default:
        // A dictionary holds count key references followed by count value references. The first
        // test keeps 2 * count from wrapping.
        if (count > std::numeric_limits<quint64>::max() / 2 || !fits(payload, 2 * count, m_refSize))
            return failObject(errorString, index,
                              u"dictionary of %1 entries runs into the offset table"_s.arg(count));
        out.type = Type::Dictionary;
        return true;
    }
}

quint64 BinaryObjects::reference(const Object &container, quint64 i) const
{
    // Dictionary keys come first, so value i is reference count + i.
    return readUnsigned(container.payload + i * m_refSize, m_refSize);
}

quint64 BinaryObjects::payloadSize(const Object &object) const
{
    const unsigned low = object.marker & 0x0F;
    switch (object.type) {
    case Type::Integer:
        return quint64(1) << low;
    case Type::Real:
        return object.marker == bplist::Float32 ? 4 : 8;
    case Type::Date:
        return 8;
    case Type::Uid:
        return low + 1;
    case Type::String:
        // A UTF-16 string's count is in 2-byte units.
        return (object.marker & 0xF0) == bplist::Utf16String ? 2 * object.count : object.count;
    case Type::Data:
        return object.count;
    case Type::Array:
        return object.count * m_refSize;
    case Type::Dictionary:
        return 2 * object.count * m_refSize;
    default:
        return 0;
    }
}

QString BinaryObjects::string(const Object &string) const
{
    // count was bounded by fits() within the bytes, which are themselves addressed by qsizetype.
    const qsizetype length = qsizetype(string.count);
    if ((string.marker & 0xF0) == bplist::AsciiString)
        return QString::fromLatin1(reinterpret_cast<const char *>(m_bytes + string.payload), length);
    QString text(length, Qt::Uninitialized);
    // Swaps each UTF-16BE unit into host order; the units are copied as they are.
    qFromBigEndian<char16_t>(m_bytes + string.payload, length, text.data());
    return text;
}

bool BinaryObjects::stringEquals(const Object &string, QLatin1StringView text) const
{
    // Both forms count one unit per Latin-1 character: bytes for ASCII, 2-byte units for UTF-16.
    if (string.count != quint64(text.size()))
        return false;
    if ((string.marker & 0xF0) == bplist::AsciiString)
        return std::memcmp(m_bytes + string.payload, text.data(), size_t(text.size())) == 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Each UTF-16 unit must equal the character's Latin-1 code, so a UTF-16 string can match
        // the same text.
        if (readUnsigned(string.payload + 2 * quint64(i), 2) != uchar(text[i].toLatin1()))
            return false;
    }
    return true;
}

QByteArrayView BinaryObjects::data(const Object &data) const
{
    // A view into the table's bytes, not a copy.
    return QByteArrayView(reinterpret_cast<const char *>(m_bytes + data.payload), qsizetype(data.count));
}

Value BinaryObjects::scalar(const Object &scalar) const
{
    const quint64 payload = scalar.payload;
    switch (scalar.type) {
    case Type::Boolean:
        return Value::fromBool(scalar.marker == bplist::True);
    case Type::Integer: {
        const unsigned width = 1u << (scalar.marker & 0x0F);
        // Widths under 8 bytes read as unsigned and are always non-negative. Example: 0x11 FF FF
        // gives 65535, not -1.
        if (width < 8)
            return Value::fromInteger(qint64(readUnsigned(payload, width)));
        if (width == 8)
            return Value::fromInteger(std::bit_cast<qint64>(readUnsigned(payload, 8)));
        const quint64 low = readUnsigned(payload + 8, 8);
        // For the 16-byte form, a zero high half keeps the low half unsigned, so 2^63 stays
        // positive. Otherwise object() accepted only an all-ones high half, so the low half is the
        // negative value.
        return readUnsigned(payload, 8) == 0 ? Value::fromUnsigned(low)
                                             : Value::fromInteger(std::bit_cast<qint64>(low));
    }
    case Type::Real:
        if (scalar.marker == bplist::Float32)
            return Value::fromFloat(std::bit_cast<float>(quint32(readUnsigned(payload, 4))));
        return Value::fromReal(std::bit_cast<double>(readUnsigned(payload, 8)));
    case Type::Date:
        // A date's payload is the same 8-byte IEEE double as a real's.
        return Value::fromDate(std::bit_cast<double>(readUnsigned(payload, 8)));
    case Type::Uid:
        return Value::fromUid(uid(scalar));
    default:
        // Types without a scalar value give a default Value.
        return {};
    }
}

quint64 BinaryObjects::uid(const Object &uid) const
{
    // Uses the same width rule as object(): the low nibble plus one.
    return readUnsigned(uid.payload, (uid.marker & 0x0F) + 1u);
}

} // namespace vellora::plist
