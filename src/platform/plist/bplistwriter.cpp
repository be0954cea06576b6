/*
 * Turns a Value tree into bplist00 bytes in two passes. flatten walks the tree depth-first and
 * gives each distinct object an index in m_objects, which is also its position in the output.
 * Strings, data and scalars are uniqued through IndexTable lookups, booleans through two fixed
 * slots, and containers by the address of their shared storage, so a container reached many times
 * is stored once. Each container's child indices sit as one contiguous run in m_children, and
 * m_heights records each container's nesting height, so reusing a container from a deeper place
 * still respects MaxNestingDepth. write then fixes the reference width, emits every object in
 * index order and hands the offsets to BinaryOutput; any failure sets m_error and yields an empty
 * array.
 */
#include "platform/plist/bplistformat.h"
#include "platform/plist/plistio.h"

#include "platform/plist/bplistoutput.h"
#include "platform/plist/indextable.h"

#include <array>
#include <bit>
#include <vector>

namespace vellora::plist {

namespace {

using namespace Qt::StringLiterals;

// Same value as IndexTable's empty marker, so a newly claimed slot and a failed flatten are tested
// against one sentinel.
constexpr quint32 NoObject = IndexTable::None;

// Writes bplist00 as the platform's own writer does: objects in depth-first order with the top
// object first and dictionary keys before values; equal strings, numbers, dates, data and UIDs
// stored once; a container stored once per shared instance (copies of one Value share their
// data), so a value read from a file of shared references is not expanded into a tree.
class BinaryWriter
{
public:
    QByteArray write(const Value &root)
    {
        // The root is always added before its children or keys, so it is object 0, which is why
        // finish receives 0 as the top object.
        if (flatten(root, 0) == NoObject)
            return {};
        const quint64 count = m_objects.size();
        // References are sized only after flattening, because every reference in the file uses the
        // same width and the width depends on the total object count.
        m_refSize = bytesNeeded(count);
        std::vector<quint64> offsets(count);
        for (quint64 i = 0; i < count; ++i) {
            // Recorded before the object is written, so offsets[i] is where object i starts.
            offsets[i] = quint64(m_out.size());
            writeObject(m_objects[i]);
        }
        return m_out.finish(offsets, m_refSize, 0);
    }

    QString errorString() const { return m_error; }

private:
    // Each kind has its own uniquing table, so values whose 64-bit patterns coincide but whose
    // kinds differ are not merged; ScalarKinds is the count that sizes m_scalars.
    enum Scalar { SignedInteger, UnsignedInteger, Float32, Float64, Date, Uid, ScalarKinds };

    struct Object
    {
        const Value *value = nullptr; // null for a dictionary key
        const QString *key = nullptr;
        quint32 firstChild = 0; // index into m_children
    };

    // m_heights grows alongside m_objects, so both vectors can be indexed by the same object
    // index.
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

    // The 64-bit pattern serves both as the hash key and as the equality test. Reals and dates use
    // their raw bits, so 0.0 and -0.0 become two objects, as Value equality requires. Float32 and
    // Float64 both hold double bits; only their separate tables keep a float32 from merging with
    // an equal double.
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
        // IndexTable keeps only hashes, so the match is confirmed by recomputing the bits from the
        // Value already stored at that index.
        quint32 &slot = m_scalars[kind].slot(
            bits, [&](quint32 index) { return scalarBits(*m_objects[index].value, kind) == bits; });
        // A None slot has just been claimed by slot(), so the new index must be stored in it
        // before any other lookup invalidates the reference.
        if (slot == IndexTable::None)
            slot = add(&value);
        return slot;
    }

    const QString &stringOf(quint32 index) const
    {
        const Object &object = m_objects[index];
        // Dictionary keys are stored with only `key` set, string values with only `value` set.
        return object.key ? *object.key : *object.value->stringPtr();
    }

    quint32 addString(const QString &string, const Value *value)
    {
        quint32 &slot = m_strings.slot(qHash(QStringView(string)),
                                       [&](quint32 index) { return stringOf(index) == string; });
        // A key and a string value with the same text share one object, whichever was met first.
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
            // 2^63 held as an unsigned value and INT64_MIN as a signed one have the same bits
            // (0x8000000000000000); separate tables keep them apart.
            return addScalar(value, value.isUnsignedAboveInt64() ? UnsignedInteger : SignedInteger);
        case Type::Real:
            return addScalar(value, value.isFloat32() ? Float32 : Float64);
        case Type::Date:
            return addScalar(value, Date);
        case Type::Uid:
            // Checked before uniquing, so an oversized UID never becomes an object.
            if (value.toUid() > MaxUid)
                return fail(u"UID %1 above 2^32-1"_s.arg(value.toUid()));
            return addScalar(value, Uid);
        case Type::Boolean: {
            // Index 1 holds true and index 0 holds false.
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
        // Reached only for a type outside the enumerators handled above.
        return fail(u"unknown value type"_s);
    }

    // A container already stored is referenced again if its nesting still fits at this depth.
    quint32 reuseContainer(quint32 index, int depth)
    {
        // The stored height counts the container itself. For example, a container of height 3 met
        // at depth 30 gives 33 > 32 and fails, just as rebuilding it at that depth would.
        if (depth + m_heights[index] > MaxNestingDepth)
            return fail(u"containers nested deeper than %1 levels"_s.arg(MaxNestingDepth));
        return index;
    }

    quint32 flattenChild(quint32 parent, const Value &child, int depth)
    {
        const quint32 index = flatten(child, depth + 1);
        // Raises the parent's height to the child's height plus one: a scalar child (height 0)
        // gives 1, and a child array holding only scalars gives 2.
        if (index != NoObject)
            m_heights[parent] = std::max<quint8>(m_heights[parent], quint8(m_heights[index] + 1));
        return index;
    }

    quint32 flattenArray(const Value &value, int depth)
    {
        const Array &array = *value.arrayPtr();
        // Arrays that share one buffer and have the same size count as the same container.
        quint32 &slot = m_arrays.slot(quint64(quintptr(array.constData())), [&](quint32 index) {
            const Array &stored = *m_objects[index].value->arrayPtr();
            return stored.constData() == array.constData() && stored.size() == array.size();
        });
        if (slot != IndexTable::None)
            return reuseContainer(slot, depth);
        if (depth >= MaxNestingDepth)
            return fail(u"containers nested deeper than %1 levels"_s.arg(MaxNestingDepth));

        const quint32 index = add(&value);
        // Stored now, before the children are flattened, because their own slot() calls would
        // invalidate this reference.
        slot = index;
        // Height 1 stands for a container with no nested containers yet; flattenChild raises it.
        m_heights[index] = 1;
        // Children are placed first so that they sit together however deep the recursion goes.
        const size_t first = m_children.size();
        m_objects[index].firstChild = quint32(first);
        m_children.resize(first + size_t(array.size()));
        for (qsizetype i = 0; i < array.size(); ++i) {
            const quint32 child = flattenChild(index, array[i], depth);
            if (child == NoObject)
                return NoObject;
            // Written by position after the recursion because m_children may be reallocated while
            // the child is flattened.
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
        // The run holds all keys followed by all values, which is the layout that writeObject
        // emits with 2 * count references.
        m_children.resize(first + 2 * count);
        size_t i = 0;
        // Keys are added before any value. For example, a fresh root {a: 1, b: 2} gives dictionary
        // 0, "a" 1, "b" 2, integer 1 at index 3 and integer 2 at index 4.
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

    void writeRefs(quint32 first, size_t count)
    {
        m_out.writeRefs(m_children.data() + first, count, m_refSize);
    }

    void writeObject(const Object &object)
    {
        if (object.key) {
            m_out.writeString(*object.key);
            return;
        }
        const Value &value = *object.value;
        switch (value.type()) {
        case Type::String:
            m_out.writeString(*value.stringPtr());
            break;
        case Type::Data:
            m_out.writeData(*value.dataPtr());
            break;
        case Type::Array: {
            const size_t count = size_t(value.arrayPtr()->size());
            m_out.writeMarker(bplist::Array, count);
            writeRefs(object.firstChild, count);
            break;
        }
        case Type::Dictionary: {
            const size_t count = size_t(value.dictionaryPtr()->size());
            m_out.writeMarker(bplist::Dictionary, count);
            writeRefs(object.firstChild, 2 * count);
            break;
        }
        default:
            // Integers, reals, booleans, dates and UIDs all go to writeScalar.
            m_out.writeScalar(value);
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
    BinaryOutput m_out;
    QString m_error;
};

} // namespace

QByteArray writeBinary(const Value &value, QString *errorString)
{
    BinaryWriter writer;
    QByteArray bytes = writer.write(value);
    // An empty result is what signals failure here.
    if (bytes.isEmpty() && errorString)
        *errorString = u"Binary property list: "_s + writer.errorString();
    return bytes;
}

} // namespace vellora::plist
