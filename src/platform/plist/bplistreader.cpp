#include "platform/plist/bplistobjects.h"
#include "platform/plist/plistio.h"

#include <unordered_map>
#include <vector>

namespace vellora::plist {

namespace {

using namespace Qt::StringLiterals;

enum class State : unsigned char { Unread, InProgress, Done };

// What is known of one object while building: its value once read, and the containers nested
// in it (itself included), to apply the depth limit to objects met again through a deeper path.
struct Slot
{
    Value value;
    State state = State::Unread;
    quint8 height = 0;
};

// Slots for every object of the file, for reading a whole file.
class DenseSlots
{
public:
    explicit DenseSlots(quint64 count) : m_slots(count) {}
    Slot &operator[](quint64 index) { return m_slots[index]; }

private:
    std::vector<Slot> m_slots;
};

// Slots for the objects actually reached, for building one object of a large file.
class SparseSlots
{
public:
    explicit SparseSlots(quint64) {}
    // Node-based, so a slot stays where it is while others are added.
    Slot &operator[](quint64 index) { return m_slots[index]; }

private:
    std::unordered_map<quint64, Slot> m_slots;
};

// Builds Values from the object table. Every object is parsed at most once and cached by its
// index, so an object referenced from many places costs one parse and is shared (implicitly) by
// all of them; the work is therefore bounded by the size of the file, not by the size of the
// expanded tree.
template <typename Slots> class Builder
{
public:
    explicit Builder(const BinaryObjects &table) : m_table(table), m_slots(table.count()) {}

    std::optional<Value> build(quint64 index)
    {
        if (!readObject(index, 0))
            return std::nullopt;
        return m_slots[index].value;
    }

    QString errorString() const { return m_error; }

private:
    bool failObject(quint64 index, const QString &message)
    {
        m_error = u"object %1: %2"_s.arg(index).arg(message);
        return false;
    }

    bool readObject(quint64 index, int depth)
    {
        Slot &slot = m_slots[index];
        switch (slot.state) {
        case State::Done:
            if (depth + slot.height > MaxNestingDepth)
                return failObject(index, u"nesting deeper than %1 levels"_s.arg(MaxNestingDepth));
            return true;
        case State::InProgress:
            return failObject(index, u"refers to itself (cycle)"_s);
        case State::Unread:
            break;
        }
        BinaryObjects::Object object;
        if (!m_table.object(index, object, &m_error))
            return false;
        slot.state = State::InProgress;
        if (!parseObject(object, depth))
            return false;
        m_slots[index].state = State::Done;
        return true;
    }

    bool parseObject(const BinaryObjects::Object &object, int depth)
    {
        Value value;
        switch (object.type) {
        case Type::Array:
            return parseArray(object, depth);
        case Type::Dictionary:
            return parseDictionary(object, depth);
        case Type::String:
            value = Value::fromString(m_table.string(object));
            break;
        case Type::Data:
            value = Value::fromData(m_table.data(object).toByteArray());
            break;
        default:
            value = m_table.scalar(object);
            break;
        }
        m_slots[object.index].value = std::move(value);
        return true;
    }

    bool enterContainer(quint64 index, int depth)
    {
        if (depth >= MaxNestingDepth)
            return failObject(index, u"nesting deeper than %1 levels"_s.arg(MaxNestingDepth));
        m_slots[index].height = 1;
        return true;
    }

    // Reads the object that reference `i` of `container` names and returns its index.
    bool followRef(const BinaryObjects::Object &container, quint64 i, int depth, quint64 &child)
    {
        child = m_table.reference(container, i);
        if (child >= m_table.count())
            return failObject(container.index,
                              u"reference %1 out of range (%2 objects)"_s.arg(child).arg(m_table.count()));
        if (!readObject(child, depth + 1))
            return false;
        quint8 &height = m_slots[container.index].height;
        height = std::max<quint8>(height, quint8(m_slots[child].height + 1));
        return true;
    }

    bool parseArray(const BinaryObjects::Object &object, int depth)
    {
        if (!enterContainer(object.index, depth))
            return false;
        Array array;
        array.reserve(qsizetype(object.count));
        for (quint64 i = 0; i < object.count; ++i) {
            quint64 child = 0;
            if (!followRef(object, i, depth, child))
                return false;
            array.append(m_slots[child].value);
        }
        m_slots[object.index].value = Value::fromArray(std::move(array));
        return true;
    }

    bool parseDictionary(const BinaryObjects::Object &object, int depth)
    {
        if (!enterContainer(object.index, depth))
            return false;
        Dictionary dictionary;
        dictionary.reserve(qsizetype(object.count));
        for (quint64 i = 0; i < object.count; ++i) {
            quint64 key = 0;
            if (!followRef(object, i, depth, key))
                return false;
            const QString *keyString = m_slots[key].value.stringPtr();
            if (!keyString)
                return failObject(object.index, u"dictionary key %1 is not a string"_s.arg(key));
            quint64 value = 0;
            if (!followRef(object, object.count + i, depth, value))
                return false;
            dictionary.insert(*keyString, m_slots[value].value);
        }
        m_slots[object.index].value = Value::fromDictionary(std::move(dictionary));
        return true;
    }

    const BinaryObjects &m_table;
    Slots m_slots;
    QString m_error;
};

} // namespace

std::optional<Value> BinaryObjects::value(quint64 index, QString *errorString) const
{
    Builder<SparseSlots> builder(*this);
    std::optional<Value> value = builder.build(index);
    if (!value && errorString)
        *errorString = builder.errorString();
    return value;
}

std::optional<Value> readBinary(QByteArrayView bytes, QString *errorString)
{
    QString error;
    std::optional<BinaryObjects> table = BinaryObjects::open(bytes, &error);
    std::optional<Value> value;
    if (table) {
        Builder<DenseSlots> builder(*table);
        value = builder.build(table->topObject());
        error = builder.errorString();
    }
    if (!value && errorString)
        *errorString = u"Binary property list: "_s + error;
    return value;
}

} // namespace vellora::plist
