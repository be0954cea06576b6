#include "platform/plist/bplistformat.h"
#include "platform/plist/plistio.h"

#include "platform/plist/indextable.h"

#include <QtEndian>

#include <array>
#include <bit>
#include <cstring>
#include <vector>

namespace vellora::plist {

namespace {

using namespace Qt::StringLiterals;

constexpr quint32 NoObject = IndexTable::None;

// Smallest of 1, 2, 4 or 8 bytes that can hold `value`.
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

bool isAscii(const QString &string)
{
    for (const QChar c : string) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// Growing output with a cached write pointer: QByteArray::append per byte costs a detach check
// each time, which shows on files of millions of objects.
class Output
{
public:
    uchar *take(qsizetype n)
    {
        if (m_used + n > m_bytes.size()) {
            m_bytes.resize(std::max(m_bytes.size() * 2, m_used + n + 4096));
            m_data = reinterpret_cast<uchar *>(m_bytes.data());
        }
        uchar *p = m_data + m_used;
        m_used += n;
        return p;
    }

    void putByte(uchar byte) { *take(1) = byte; }

    void putUnsigned(quint64 value, unsigned width)
    {
        uchar *p = take(width);
        for (unsigned i = width; i-- > 0; value >>= 8)
            p[i] = uchar(value);
    }

    qsizetype size() const { return m_used; }

    QByteArray finish()
    {
        m_bytes.truncate(m_used);
        return std::move(m_bytes);
    }

private:
    QByteArray m_bytes;
    uchar *m_data = nullptr;
    qsizetype m_used = 0;
};

// Writes bplist00 as the platform's own writer does: objects in depth-first order with the top
// object first and dictionary keys before values; equal strings, numbers, dates, data and UIDs
// stored once; a container stored once per shared instance (copies of one Value share their
// data), so a value read from a file of shared references is not expanded into a tree.
class BinaryWriter
{
public:
    QByteArray write(const Value &root)
    {
        if (flatten(root, 0) == NoObject)
            return {};
        const quint64 count = m_objects.size();
        m_refSize = bytesNeeded(count);
        std::vector<quint64> offsets(count);
        std::memcpy(m_out.take(bplist::HeaderSize), bplist::Magic.data(), bplist::HeaderSize);
        for (quint64 i = 0; i < count; ++i) {
            offsets[i] = quint64(m_out.size());
            writeObject(m_objects[i]);
        }
        const quint64 tableOffset = quint64(m_out.size());
        const unsigned offsetSize = bytesNeeded(tableOffset);
        for (const quint64 offset : offsets)
            m_out.putUnsigned(offset, offsetSize);
        uchar *trailer = m_out.take(bplist::TrailerSize);
        std::memset(trailer, 0, 6);
        trailer[6] = uchar(offsetSize);
        trailer[7] = uchar(m_refSize);
        qToBigEndian<quint64>(count, trailer + 8);
        qToBigEndian<quint64>(0, trailer + 16);
        qToBigEndian<quint64>(tableOffset, trailer + 24);
        return m_out.finish();
    }

    QString errorString() const { return m_error; }

private:
    enum Scalar { SignedInteger, UnsignedInteger, Float32, Float64, Date, Uid, ScalarKinds };

    struct Object
    {
        const Value *value = nullptr; // null for a dictionary key
        const QString *key = nullptr;
        quint32 firstChild = 0; // index into m_children
    };

    quint32 add(const Value *value, const QString *key = nullptr)
    {
        m_objects.push_back({value, key, 0});
        m_heights.push_back(0);
        return quint32(m_objects.size() - 1);
    }

    quint32 fail(const QString &message)
    {
        m_error = message;
        return NoObject;
    }

    static quint64 scalarBits(const Value &value, Scalar kind)
    {
        switch (kind) {
        case SignedInteger:
            return quint64(value.toInteger());
        case UnsignedInteger:
            return value.toUnsigned();
        case Float32:
        case Float64:
            return std::bit_cast<quint64>(value.toReal());
        case Date:
            return std::bit_cast<quint64>(value.toDate());
        case Uid:
        case ScalarKinds:
            break;
        }
        return value.toUid();
    }

    quint32 addScalar(const Value &value, Scalar kind)
    {
        const quint64 bits = scalarBits(value, kind);
        quint32 &slot = m_scalars[kind].slot(
            bits, [&](quint32 index) { return scalarBits(*m_objects[index].value, kind) == bits; });
        if (slot == IndexTable::None)
            slot = add(&value);
        return slot;
    }

    const QString &stringOf(quint32 index) const
    {
        const Object &object = m_objects[index];
        return object.key ? *object.key : *object.value->stringPtr();
    }

    quint32 addString(const QString &string, const Value *value)
    {
        quint32 &slot = m_strings.slot(qHash(QStringView(string)),
                                       [&](quint32 index) { return stringOf(index) == string; });
        if (slot == IndexTable::None)
            slot = add(value, value ? nullptr : &string);
        return slot;
    }

    // Returns the index of the object for `value`, or NoObject with m_error set.
    quint32 flatten(const Value &value, int depth)
    {
        switch (value.type()) {
        case Type::Invalid:
            return fail(u"an invalid value cannot be written"_s);
        case Type::String:
            return addString(*value.stringPtr(), &value);
        case Type::Integer:
            return addScalar(value, value.isUnsignedAboveInt64() ? UnsignedInteger : SignedInteger);
        case Type::Real:
            return addScalar(value, value.isFloat32() ? Float32 : Float64);
        case Type::Date:
            return addScalar(value, Date);
        case Type::Uid:
            if (value.toUid() > MaxUid)
                return fail(u"UID %1 above 2^32-1"_s.arg(value.toUid()));
            return addScalar(value, Uid);
        case Type::Boolean: {
            quint32 &index = m_booleans[value.toBool() ? 1 : 0];
            if (index == NoObject)
                index = add(&value);
            return index;
        }
        case Type::Data: {
            const QByteArray &data = *value.dataPtr();
            quint32 &slot = m_data.slot(qHash(QByteArrayView(data)), [&](quint32 index) {
                return *m_objects[index].value->dataPtr() == data;
            });
            if (slot == IndexTable::None)
                slot = add(&value);
            return slot;
        }
        case Type::Array:
            return flattenArray(value, depth);
        case Type::Dictionary:
            return flattenDictionary(value, depth);
        }
        return fail(u"unknown value type"_s);
    }

    // A container already stored is referenced again if its nesting still fits at this depth.
    quint32 reuseContainer(quint32 index, int depth)
    {
        if (depth + m_heights[index] > MaxNestingDepth)
            return fail(u"containers nested deeper than %1 levels"_s.arg(MaxNestingDepth));
        return index;
    }

    quint32 flattenChild(quint32 parent, const Value &child, int depth)
    {
        const quint32 index = flatten(child, depth + 1);
        if (index != NoObject)
            m_heights[parent] = std::max<quint8>(m_heights[parent], quint8(m_heights[index] + 1));
        return index;
    }

    quint32 flattenArray(const Value &value, int depth)
    {
        const Array &array = *value.arrayPtr();
        quint32 &slot = m_arrays.slot(quint64(quintptr(array.constData())), [&](quint32 index) {
            const Array &stored = *m_objects[index].value->arrayPtr();
            return stored.constData() == array.constData() && stored.size() == array.size();
        });
        if (slot != IndexTable::None)
            return reuseContainer(slot, depth);
        if (depth >= MaxNestingDepth)
            return fail(u"containers nested deeper than %1 levels"_s.arg(MaxNestingDepth));

        const quint32 index = add(&value);
        slot = index;
        m_heights[index] = 1;
        // Children are placed first so that they sit together however deep the recursion goes.
        const size_t first = m_children.size();
        m_objects[index].firstChild = quint32(first);
        m_children.resize(first + size_t(array.size()));
        for (qsizetype i = 0; i < array.size(); ++i) {
            const quint32 child = flattenChild(index, array[i], depth);
            if (child == NoObject)
                return NoObject;
            m_children[first + size_t(i)] = child;
        }
        return index;
    }

    quint32 flattenDictionary(const Value &value, int depth)
    {
        const Dictionary &dictionary = *value.dictionaryPtr();
        quint32 &slot = m_dictionaries.slot(quint64(quintptr(dictionary.identity())), [&](quint32 index) {
            return m_objects[index].value->dictionaryPtr()->identity() == dictionary.identity();
        });
        if (slot != IndexTable::None)
            return reuseContainer(slot, depth);
        if (depth >= MaxNestingDepth)
            return fail(u"containers nested deeper than %1 levels"_s.arg(MaxNestingDepth));

        const quint32 index = add(&value);
        slot = index;
        m_heights[index] = 1;
        const size_t first = m_children.size();
        const size_t count = size_t(dictionary.size());
        m_objects[index].firstChild = quint32(first);
        m_children.resize(first + 2 * count);
        size_t i = 0;
        for (const auto &[key, child] : dictionary)
            m_children[first + i++] = addString(key, nullptr);
        for (const auto &[key, child] : dictionary) {
            const quint32 childIndex = flattenChild(index, child, depth);
            if (childIndex == NoObject)
                return NoObject;
            m_children[first + i++] = childIndex;
        }
        return index;
    }

    void writeMarker(uchar type, quint64 count)
    {
        if (count < bplist::CountFollows) {
            m_out.putByte(uchar(type | count));
            return;
        }
        m_out.putByte(type | bplist::CountFollows);
        writeInteger(count);
    }

    void writeInteger(quint64 value)
    {
        const unsigned width = bytesNeeded(value);
        m_out.putByte(uchar(bplist::Integer | std::countr_zero(width)));
        m_out.putUnsigned(value, width);
    }

    void writeString(const QString &string)
    {
        const qsizetype length = string.size();
        if (isAscii(string)) {
            writeMarker(bplist::AsciiString, quint64(length));
            uchar *p = m_out.take(length);
            const QChar *chars = string.constData();
            for (qsizetype i = 0; i < length; ++i)
                p[i] = uchar(chars[i].unicode());
        } else {
            writeMarker(bplist::Utf16String, quint64(length));
            qToBigEndian<char16_t>(string.utf16(), length, m_out.take(2 * length));
        }
    }

    void writeRefs(quint32 first, size_t count)
    {
        uchar *p = m_out.take(qsizetype(count * m_refSize));
        for (size_t i = 0; i < count; ++i, p += m_refSize) {
            quint64 ref = m_children[first + i];
            for (unsigned b = m_refSize; b-- > 0; ref >>= 8)
                p[b] = uchar(ref);
        }
    }

    void writeObject(const Object &object)
    {
        if (object.key) {
            writeString(*object.key);
            return;
        }
        const Value &value = *object.value;
        switch (value.type()) {
        case Type::String:
            writeString(*value.stringPtr());
            break;
        case Type::Integer:
            if (value.isUnsignedAboveInt64()) {
                // Beyond INT64_MAX only the 128-bit form holds the value as a positive number.
                m_out.putByte(bplist::Integer | 4);
                m_out.putUnsigned(0, 8);
                m_out.putUnsigned(value.toUnsigned(), 8);
            } else if (value.toInteger() < 0) {
                m_out.putByte(bplist::Integer | 3);
                m_out.putUnsigned(quint64(value.toInteger()), 8);
            } else {
                writeInteger(quint64(value.toInteger()));
            }
            break;
        case Type::Real:
            if (value.isFloat32()) {
                m_out.putByte(bplist::Float32);
                m_out.putUnsigned(std::bit_cast<quint32>(float(value.toReal())), 4);
            } else {
                m_out.putByte(bplist::Float64);
                m_out.putUnsigned(std::bit_cast<quint64>(value.toReal()), 8);
            }
            break;
        case Type::Date:
            m_out.putByte(bplist::DateFloat64);
            m_out.putUnsigned(std::bit_cast<quint64>(value.toDate()), 8);
            break;
        case Type::Boolean:
            m_out.putByte(value.toBool() ? bplist::True : bplist::False);
            break;
        case Type::Data: {
            const QByteArray &data = *value.dataPtr();
            writeMarker(bplist::Data, quint64(data.size()));
            std::memcpy(m_out.take(data.size()), data.constData(), size_t(data.size()));
            break;
        }
        case Type::Uid: {
            const unsigned width = bytesNeeded(value.toUid());
            m_out.putByte(uchar(bplist::Uid | (width - 1)));
            m_out.putUnsigned(value.toUid(), width);
            break;
        }
        case Type::Array: {
            const size_t count = size_t(value.arrayPtr()->size());
            writeMarker(bplist::Array, count);
            writeRefs(object.firstChild, count);
            break;
        }
        case Type::Dictionary: {
            const size_t count = size_t(value.dictionaryPtr()->size());
            writeMarker(bplist::Dictionary, count);
            writeRefs(object.firstChild, 2 * count);
            break;
        }
        case Type::Invalid:
            break;
        }
    }

    std::vector<Object> m_objects;
    std::vector<quint8> m_heights;
    std::vector<quint32> m_children;
    IndexTable m_strings;
    IndexTable m_data;
    std::array<IndexTable, ScalarKinds> m_scalars;
    std::array<quint32, 2> m_booleans{NoObject, NoObject};
    IndexTable m_arrays;
    IndexTable m_dictionaries;
    unsigned m_refSize = 1;
    Output m_out;
    QString m_error;
};

} // namespace

QByteArray writeBinary(const Value &value, QString *errorString)
{
    BinaryWriter writer;
    QByteArray bytes = writer.write(value);
    if (bytes.isEmpty() && errorString)
        *errorString = u"Binary property list: "_s + writer.errorString();
    return bytes;
}

} // namespace vellora::plist
