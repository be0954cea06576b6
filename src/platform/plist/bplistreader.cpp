#include "platform/plist/bplistformat.h"
#include "platform/plist/plistio.h"

#include <QtEndian>

#include <bit>
#include <cstring>
#include <limits>
#include <vector>

namespace vellora::plist {

namespace {

using namespace Qt::StringLiterals;

// Reads a bplist00 file. Every object is parsed at most once and cached by its index, so an
// object referenced from many places costs one parse and is shared (implicitly) by all of them;
// the work is therefore bounded by the size of the file, not by the size of the expanded tree.
class BinaryReader
{
public:
    explicit BinaryReader(QByteArrayView bytes)
        : m_bytes(reinterpret_cast<const uchar *>(bytes.data())), m_size(quint64(bytes.size()))
    {}

    std::optional<Value> read()
    {
        if (!readTrailer())
            return std::nullopt;
        m_objects.resize(m_objectCount);
        m_states.resize(m_objectCount, State::Unread);
        m_heights.resize(m_objectCount, 0);
        if (!readObject(m_topObject, 0))
            return std::nullopt;
        return m_objects[m_topObject];
    }

    QString errorString() const { return m_error; }

private:
    enum class State : unsigned char { Unread, InProgress, Done };

    bool fail(const QString &message)
    {
        m_error = message;
        return false;
    }

    bool failObject(quint64 index, const QString &message)
    {
        return fail(u"object %1: %2"_s.arg(index).arg(message));
    }

    quint64 readUnsigned(quint64 position, unsigned width) const
    {
        quint64 result = 0;
        for (unsigned i = 0; i < width; ++i)
            result = (result << 8) | m_bytes[position + i];
        return result;
    }

    bool readTrailer()
    {
        if (m_size < quint64(bplist::HeaderSize + 1 + bplist::TrailerSize))
            return fail(u"file too short (%1 bytes)"_s.arg(m_size));
        if (std::memcmp(m_bytes, bplist::Magic.data(), bplist::HeaderSize) != 0)
            return fail(u"not a bplist00 file"_s);

        const quint64 trailer = m_size - bplist::TrailerSize;
        m_offsetSize = m_bytes[trailer + 6];
        m_refSize = m_bytes[trailer + 7];
        m_objectCount = readUnsigned(trailer + 8, 8);
        m_topObject = readUnsigned(trailer + 16, 8);
        m_tableOffset = readUnsigned(trailer + 24, 8);

        if (m_offsetSize < 1 || m_offsetSize > 8)
            return fail(u"invalid offset size %1 in trailer"_s.arg(m_offsetSize));
        if (m_refSize < 1 || m_refSize > 8)
            return fail(u"invalid object reference size %1 in trailer"_s.arg(m_refSize));
        if (m_objectCount < 1)
            return fail(u"no objects"_s);
        if (m_topObject >= m_objectCount)
            return fail(u"top object %1 out of range (%2 objects)"_s.arg(m_topObject).arg(m_objectCount));
        if (m_tableOffset < quint64(bplist::HeaderSize + 1))
            return fail(u"offset table at %1 overlaps the header"_s.arg(m_tableOffset));
        // The file must consist of exactly header, objects, offset table and trailer. Dividing
        // instead of multiplying keeps the check free of overflow.
        if (m_tableOffset > trailer || (trailer - m_tableOffset) / m_offsetSize != m_objectCount ||
            (trailer - m_tableOffset) % m_offsetSize != 0)
            return fail(u"offset table (%1 entries of %2 bytes at %3) does not fit the file size %4"_s
                            .arg(m_objectCount)
                            .arg(m_offsetSize)
                            .arg(m_tableOffset)
                            .arg(m_size));
        if (m_refSize < 8 && m_objectCount >= (quint64(1) << (8 * m_refSize)))
            return fail(
                u"%1-byte object references cannot address %2 objects"_s.arg(m_refSize).arg(m_objectCount));
        if (m_offsetSize < 8 && m_tableOffset >= (quint64(1) << (8 * m_offsetSize)))
            return fail(u"%1-byte offsets cannot address the offset table at %2"_s.arg(m_offsetSize)
                            .arg(m_tableOffset));
        return true;
    }

    // Reads the integer object that holds a count too large for a marker's low nibble.
    bool readCount(quint64 index, quint64 &position, quint64 &count)
    {
        if (position >= m_tableOffset)
            return failObject(index, u"count runs into the offset table"_s);
        const uchar marker = m_bytes[position];
        if ((marker & 0xF0) != bplist::Integer || (marker & 0x0F) > 3)
            return failObject(index,
                              u"invalid count marker 0x%1"_s.arg(uint(marker), 2, 16, QLatin1Char('0')));
        const unsigned width = 1u << (marker & 0x0F);
        if (m_tableOffset - position - 1 < width)
            return failObject(index, u"count runs into the offset table"_s);
        count = readUnsigned(position + 1, width);
        position += 1 + width;
        return true;
    }

    // Checks that `count` items of `width` bytes starting at `position` end before the table.
    bool fits(quint64 position, quint64 count, quint64 width) const
    {
        return position <= m_tableOffset && count <= (m_tableOffset - position) / width;
    }

    bool readObject(quint64 index, int depth)
    {
        switch (m_states[index]) {
        case State::Done:
            if (depth + m_heights[index] > MaxNestingDepth)
                return failObject(index, u"nesting deeper than %1 levels"_s.arg(MaxNestingDepth));
            return true;
        case State::InProgress:
            return failObject(index, u"refers to itself (cycle)"_s);
        case State::Unread:
            break;
        }

        const quint64 position = readUnsigned(m_tableOffset + index * m_offsetSize, m_offsetSize);
        if (position < quint64(bplist::HeaderSize) || position >= m_tableOffset)
            return failObject(index, u"offset %1 outside the object area"_s.arg(position));

        m_states[index] = State::InProgress;
        if (!parseObject(index, position, depth))
            return false;
        m_states[index] = State::Done;
        return true;
    }

    bool parseObject(quint64 index, quint64 position, int depth)
    {
        const uchar marker = m_bytes[position];
        const unsigned low = marker & 0x0F;
        quint64 payload = position + 1;
        Value &out = m_objects[index];

        switch (marker & 0xF0) {
        case bplist::Simple:
            if (marker == bplist::False || marker == bplist::True) {
                out = Value::fromBool(marker == bplist::True);
                return true;
            }
            break;
        case bplist::Integer: {
            if (low > 4)
                return failObject(index, u"integer longer than 16 bytes"_s);
            const unsigned width = 1u << low;
            if (!fits(payload, width, 1))
                return failObject(index, u"integer runs into the offset table"_s);
            if (width < 8) {
                out = Value::fromInteger(qint64(readUnsigned(payload, width)));
            } else if (width == 8) {
                out = Value::fromInteger(std::bit_cast<qint64>(readUnsigned(payload, 8)));
            } else {
                // 128-bit: only values that fit 64 bits, signed or unsigned, are representable.
                const quint64 high = readUnsigned(payload, 8);
                const quint64 lowWord = readUnsigned(payload + 8, 8);
                if (high == 0)
                    out = Value::fromUnsigned(lowWord);
                else if (high == ~quint64(0) && (lowWord >> 63) != 0)
                    out = Value::fromInteger(std::bit_cast<qint64>(lowWord));
                else
                    return failObject(index, u"integer outside the 64-bit range"_s);
            }
            return true;
        }
        case bplist::Real:
            if (marker == bplist::Float32) {
                if (!fits(payload, 4, 1))
                    return failObject(index, u"real runs into the offset table"_s);
                out = Value::fromFloat(std::bit_cast<float>(quint32(readUnsigned(payload, 4))));
                return true;
            }
            if (marker == bplist::Float64) {
                if (!fits(payload, 8, 1))
                    return failObject(index, u"real runs into the offset table"_s);
                out = Value::fromReal(std::bit_cast<double>(readUnsigned(payload, 8)));
                return true;
            }
            break;
        case bplist::Date:
            if (marker == bplist::DateFloat64) {
                if (!fits(payload, 8, 1))
                    return failObject(index, u"date runs into the offset table"_s);
                out = Value::fromDate(std::bit_cast<double>(readUnsigned(payload, 8)));
                return true;
            }
            break;
        case bplist::Uid: {
            const unsigned width = low + 1;
            if (width > 8)
                return failObject(index, u"UID longer than 8 bytes"_s);
            if (!fits(payload, width, 1))
                return failObject(index, u"UID runs into the offset table"_s);
            const quint64 uid = readUnsigned(payload, width);
            if (uid > MaxUid)
                return failObject(index, u"UID %1 above 2^32-1"_s.arg(uid));
            out = Value::fromUid(uid);
            return true;
        }
        case bplist::Data:
        case bplist::AsciiString:
        case bplist::Utf16String:
        case bplist::Array:
        case bplist::Set:
        case bplist::Dictionary:
            return parseSized(index, marker, payload, depth);
        default:
            break;
        }
        return failObject(index,
                          u"unknown or unsupported marker 0x%1"_s.arg(uint(marker), 2, 16, QLatin1Char('0')));
    }

    bool parseSized(quint64 index, uchar marker, quint64 payload, int depth)
    {
        quint64 count = marker & 0x0F;
        if (count == bplist::CountFollows && !readCount(index, payload, count))
            return false;
        Value &out = m_objects[index];

        switch (marker & 0xF0) {
        case bplist::Data:
            if (!fits(payload, count, 1))
                return failObject(index, u"data of %1 bytes runs into the offset table"_s.arg(count));
            out = Value::fromData(
                QByteArray(reinterpret_cast<const char *>(m_bytes + payload), qsizetype(count)));
            return true;
        case bplist::AsciiString: {
            if (!fits(payload, count, 1))
                return failObject(index, u"string of %1 bytes runs into the offset table"_s.arg(count));
            const char *chars = reinterpret_cast<const char *>(m_bytes + payload);
            for (quint64 i = 0; i < count; ++i) {
                if (uchar(chars[i]) >= 0x80)
                    return failObject(index, u"non-ASCII byte in an ASCII string"_s);
            }
            out = Value::fromString(QString::fromLatin1(chars, qsizetype(count)));
            return true;
        }
        case bplist::Utf16String: {
            if (!fits(payload, count, 2))
                return failObject(index,
                                  u"string of %1 UTF-16 units runs into the offset table"_s.arg(count));
            QString string(qsizetype(count), Qt::Uninitialized);
            qFromBigEndian<char16_t>(m_bytes + payload, qsizetype(count), string.data());
            out = Value::fromString(std::move(string));
            return true;
        }
        case bplist::Array:
        case bplist::Set:
            return parseArray(index, payload, count, depth);
        case bplist::Dictionary:
            return parseDictionary(index, payload, count, depth);
        default:
            return failObject(index, u"unknown marker"_s);
        }
    }

    bool enterContainer(quint64 index, int depth)
    {
        if (depth >= MaxNestingDepth)
            return failObject(index, u"nesting deeper than %1 levels"_s.arg(MaxNestingDepth));
        return true;
    }

    // Reads the object that a reference at `position` names and returns its index.
    bool followRef(quint64 index, quint64 position, int depth, quint64 &child)
    {
        child = readUnsigned(position, m_refSize);
        if (child >= m_objectCount)
            return failObject(index,
                              u"reference %1 out of range (%2 objects)"_s.arg(child).arg(m_objectCount));
        if (!readObject(child, depth + 1))
            return false;
        m_heights[index] = std::max<quint8>(m_heights[index], quint8(m_heights[child] + 1));
        return true;
    }

    bool parseArray(quint64 index, quint64 payload, quint64 count, int depth)
    {
        if (!enterContainer(index, depth))
            return false;
        if (!fits(payload, count, m_refSize))
            return failObject(index, u"array of %1 references runs into the offset table"_s.arg(count));
        m_heights[index] = 1;
        Array array;
        array.reserve(qsizetype(count));
        for (quint64 i = 0; i < count; ++i) {
            quint64 child = 0;
            if (!followRef(index, payload + i * m_refSize, depth, child))
                return false;
            array.append(m_objects[child]);
        }
        m_objects[index] = Value::fromArray(std::move(array));
        return true;
    }

    bool parseDictionary(quint64 index, quint64 payload, quint64 count, int depth)
    {
        if (!enterContainer(index, depth))
            return false;
        if (count > std::numeric_limits<quint64>::max() / 2 || !fits(payload, 2 * count, m_refSize))
            return failObject(index, u"dictionary of %1 entries runs into the offset table"_s.arg(count));
        m_heights[index] = 1;
        Dictionary dictionary;
        dictionary.reserve(qsizetype(count));
        const quint64 values = payload + count * m_refSize;
        for (quint64 i = 0; i < count; ++i) {
            quint64 key = 0;
            if (!followRef(index, payload + i * m_refSize, depth, key))
                return false;
            const QString *keyString = m_objects[key].stringPtr();
            if (!keyString)
                return failObject(index, u"dictionary key %1 is not a string"_s.arg(key));
            quint64 value = 0;
            if (!followRef(index, values + i * m_refSize, depth, value))
                return false;
            dictionary.insert(*keyString, m_objects[value]);
        }
        m_objects[index] = Value::fromDictionary(std::move(dictionary));
        return true;
    }

    const uchar *m_bytes;
    quint64 m_size;
    unsigned m_offsetSize = 0;
    unsigned m_refSize = 0;
    quint64 m_objectCount = 0;
    quint64 m_topObject = 0;
    quint64 m_tableOffset = 0;
    std::vector<Value> m_objects;
    std::vector<State> m_states;
    // Containers nested in each read object, itself included, to apply the depth limit to
    // objects met again through another, deeper path.
    std::vector<quint8> m_heights;
    QString m_error;
};

} // namespace

std::optional<Value> readBinary(QByteArrayView bytes, QString *errorString)
{
    BinaryReader reader(bytes);
    std::optional<Value> value = reader.read();
    if (!value && errorString)
        *errorString = u"Binary property list: "_s + reader.errorString();
    return value;
}

} // namespace vellora::plist
