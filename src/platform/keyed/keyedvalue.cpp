/*
 * Builds and reads Value: each factory wraps a scalar in a property-list value or allocates a
 * fresh Node for a container, and fills in the node's saturating tree size from its children as it
 * is built. Set and Object come from the array and dictionary factories and are then retyped, so
 * they share that size accounting. The getters check the type before touching the node and return
 * a static empty list otherwise, so callers can always take a reference. Equality runs through a
 * Comparison made per call, which caches node pairs already found equal.
 */
#include "platform/keyed/keyedvalue.h"

#include <QSet>

#include <limits>

namespace vellora::keyed {

namespace {

// Function-local statics give the getters a reference that stays valid after the call for every
// type that does not use the list.
const QList<Value> &emptyElements()
{
    static const QList<Value> empty;
    return empty;
}

const QList<Entry> &emptyEntries()
{
    static const QList<Entry> empty;
    return empty;
}

const QList<IndexRange> &emptyRanges()
{
    static const QList<IndexRange> empty;
    return empty;
}

const QStringList &emptyClasses()
{
    static const QStringList empty;
    return empty;
}

// Clamps at the maximum instead of wrapping: with a = max - 1 and b = 5, a exceeds max - 5, so the
// result is max. Without it, heavily shared graphs could wrap to a small count and slip under a
// tree-size limit.
quint64 saturatingAdd(quint64 a, quint64 b)
{
    return a > std::numeric_limits<quint64>::max() - b ? std::numeric_limits<quint64>::max() : a + b;
}

} // namespace

Value::Value(Type type, Mutability mutability, plist::Value scalar)
    : m_type(type), m_mutable(mutability == Mutability::Mutable), m_scalar(std::move(scalar))
{}

Value::Value(Type type, Mutability mutability, Node *node)
    : m_type(type), m_mutable(mutability == Mutability::Mutable), m_node(node)
{}

Value Value::string(QString text, Mutability mutability)
{
    return Value(Type::String, mutability, plist::Value::fromString(std::move(text)));
}

Value Value::integer(qint64 integer)
{
    return Value(Type::Number, Mutability::Immutable, plist::Value::fromInteger(integer));
}

Value Value::real(double real)
{
    return Value(Type::Number, Mutability::Immutable, plist::Value::fromReal(real));
}

Value Value::float32(float real)
{
    return Value(Type::Number, Mutability::Immutable, plist::Value::fromFloat(real));
}

Value Value::boolean(bool boolean)
{
    return Value(Type::Number, Mutability::Immutable, plist::Value::fromBool(boolean));
}

// Strings, data and any other property-list type fall to the default case and give a Nil Value.
Value Value::number(plist::Value scalar)
{
    switch (scalar.type()) {
    case plist::Type::Integer:
    case plist::Type::Real:
    case plist::Type::Boolean:
        return Value(Type::Number, Mutability::Immutable, std::move(scalar));
    default:
        return {};
    }
}

Value Value::date(double secondsSince2001)
{
    return Value(Type::Date, Mutability::Immutable, plist::Value::fromDate(secondsSince2001));
}

Value Value::data(QByteArray bytes, Mutability mutability)
{
    return Value(Type::Data, mutability, plist::Value::fromData(std::move(bytes)));
}

// The node starts at treeSize 1 for itself. Two strings plus an array of three integers give 1 + 1
// + 1 + (1 + 3) = 7.
Value Value::array(QList<Value> elements, Mutability mutability)
{
    auto *node = new Node;
    for (const Value &element : elements)
        node->treeSize = saturatingAdd(node->treeSize, element.treeSize());
    // Moved only after the loop, because the loop still reads the children.
    node->elements = std::move(elements);
    return Value(Type::Array, mutability, node);
}

Value Value::set(QList<Value> elements, Mutability mutability)
{
    // elements() serves both Array and Set, so the retyped node needs no other change.
    Value value = array(std::move(elements), mutability);
    value.m_type = Type::Set;
    return value;
}

Value Value::dictionary(QList<Entry> entries, Mutability mutability)
{
    auto *node = new Node;
    for (const Entry &entry : entries)
        node->treeSize = saturatingAdd(node->treeSize, entry.second.treeSize());
    node->entries = std::move(entries);
    return Value(Type::Dictionary, mutability, node);
}

// Ranges are not Values, so an index set keeps the node's tree size of 1 whatever its length.
Value Value::indexSet(QList<IndexRange> ranges, Mutability mutability)
{
    auto *node = new Node;
    node->ranges = std::move(ranges);
    return Value(Type::IndexSet, mutability, node);
}

Value Value::null()
{
    return Value(Type::Null, Mutability::Immutable, plist::Value());
}

Value Value::object(QStringList classes, QList<Entry> fields)
{
    Value value = dictionary(std::move(fields), Mutability::Immutable);
    value.m_type = Type::Object;
    // The node was just made and no other Value refers to it yet, so setting its classes here
    // keeps nodes unchanged once they are shared.
    value.m_node->classes = std::move(classes);
    return value;
}

QString Value::toString() const
{
    return m_type == Type::String ? m_scalar.toString() : QString();
}

QByteArray Value::toData() const
{
    return m_type == Type::Data ? m_scalar.toData() : QByteArray();
}

double Value::toDate() const
{
    return m_type == Type::Date ? m_scalar.toDate() : 0.0;
}

const QList<Value> &Value::elements() const
{
    // The type check also guards the dereference: scalars and Nil have no node.
    return (m_type == Type::Array || m_type == Type::Set) ? m_node->elements : emptyElements();
}

const QList<Entry> &Value::entries() const
{
    return (m_type == Type::Dictionary || m_type == Type::Object) ? m_node->entries : emptyEntries();
}

const Value *Value::value(QStringView key) const
{
    // With repeated keys, the first matching entry wins.
    for (const Entry &entry : entries()) {
        if (entry.first == key)
            return &entry.second;
    }
    return nullptr;
}

const QList<IndexRange> &Value::ranges() const
{
    return m_type == Type::IndexSet ? m_node->ranges : emptyRanges();
}

const QStringList &Value::classes() const
{
    return m_type == Type::Object ? m_node->classes : emptyClasses();
}

QString Value::className() const
{
    const QStringList &chain = classes();
    return chain.isEmpty() ? QString() : chain.constFirst();
}

quint64 Value::treeSize() const noexcept
{
    // Scalars, Null and Nil hold no node and count as one value.
    return m_node ? m_node->treeSize : 1;
}

namespace {

// Remembers the node pairs already found equal, so that a node shared many times over (the
// "billion laughs" shape) is compared once and not once per path that leads to it.
class Comparison
{
public:
    // Cheap tests run first: type and mutability, then scalars by their property-list equality,
    // then same node, then a pair already proven equal. Only after that does it recurse.
    bool equal(const Value &a, const Value &b)
    {
        if (a.type() != b.type() || a.isMutable() != b.isMutable())
            return false;
        if (!a.identity())
            return a.scalar() == b.scalar();
        if (a.identity() == b.identity())
            return true;
        const std::pair pair{a.identity(), b.identity()};
        if (m_equalPairs.contains(pair))
            return true;
        // Different tree sizes prove inequality before any child is walked.
        if (a.treeSize() != b.treeSize() || a.classes() != b.classes() || a.ranges() != b.ranges() ||
            !equalLists(a.elements(), b.elements()) || !equalEntries(a.entries(), b.entries()))
            return false;
        // Recorded only after every child matched. When two separately built graphs each share a
        // node ten times, the first comparison walks it and the other nine hit the cache. The pair
        // is ordered, so (b, a) is a separate key.
        m_equalPairs.insert(pair);
        return true;
    }

private:
    bool equalLists(const QList<Value> &a, const QList<Value> &b)
    {
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i) {
            if (!equal(a.at(i), b.at(i)))
                return false;
        }
        return true;
    }

    bool equalEntries(const QList<Entry> &a, const QList<Entry> &b)
    {
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i) {
            if (a.at(i).first != b.at(i).first || !equal(a.at(i).second, b.at(i).second))
                return false;
        }
        return true;
    }

    QSet<std::pair<const void *, const void *>> m_equalPairs;
};

} // namespace

bool operator==(const Value &a, const Value &b)
{
    // A fresh Comparison for each call keeps node addresses cached only while those nodes are
    // certainly alive.
    return Comparison().equal(a, b);
}

} // namespace vellora::keyed
