#pragma once

#include "platform/plist/plistvalue.h"

#include <QByteArray>
#include <QExplicitlySharedDataPointer>
#include <QList>
#include <QSharedData>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <utility>

namespace vellora::keyed {

class Value;
using Entry = std::pair<QString, Value>;

// One run of an index set: `length` indexes from `location` on.
struct IndexRange
{
    quint64 location = 0;
    quint64 length = 0;
    friend bool operator==(const IndexRange &, const IndexRange &) = default;
};

// Immutable (NSString, NSArray, ...) and mutable (NSMutableString, NSMutableArray, ...) kinds
// are archived under different class names; the flag keeps that apart on a round trip.
enum class Mutability : quint8 { Immutable, Mutable };

// One object of a keyed archive, as decoded or as to be encoded. Scalars are held by value;
// arrays, sets, dictionaries, index sets and custom objects are immutable shared nodes, so a
// copy costs a reference count and an object that an archive shares decodes to one node.
class Value final
{
public:
    enum class Type : quint8 {
        Nil,        // no object (UID 0)
        String,     // NSString, NSMutableString
        Number,     // NSNumber: integer, real or boolean
        Date,       // NSDate: seconds since 2001-01-01T00:00:00Z
        Data,       // NSData, NSMutableData
        Array,      // NSArray, NSMutableArray
        Dictionary, // NSDictionary, NSMutableDictionary with string keys, order kept
        Set,        // NSSet, NSMutableSet, order kept
        IndexSet,   // NSIndexSet, NSMutableIndexSet
        Null,       // NSNull
        Object,     // an instance of an application class
    };

    Value() noexcept = default; // Nil

    [[nodiscard]] static Value string(QString text, Mutability mutability = Mutability::Immutable);
    [[nodiscard]] static Value integer(qint64 integer);
    [[nodiscard]] static Value real(double real);
    // A single-precision number: archived as a float32 so that it reads back as one.
    [[nodiscard]] static Value float32(float real);
    [[nodiscard]] static Value boolean(bool boolean);
    // Wraps a property-list integer, real or boolean; anything else gives Nil.
    [[nodiscard]] static Value number(plist::Value scalar);
    // Kept bit for bit.
    [[nodiscard]] static Value date(double secondsSince2001);
    [[nodiscard]] static Value data(QByteArray bytes, Mutability mutability = Mutability::Immutable);
    [[nodiscard]] static Value array(QList<Value> elements, Mutability mutability = Mutability::Immutable);
    [[nodiscard]] static Value set(QList<Value> elements, Mutability mutability = Mutability::Immutable);
    // Keys are expected to be distinct; the archiver refuses a dictionary that repeats one.
    [[nodiscard]] static Value dictionary(QList<Entry> entries,
                                          Mutability mutability = Mutability::Immutable);
    [[nodiscard]] static Value indexSet(QList<IndexRange> ranges,
                                        Mutability mutability = Mutability::Immutable);
    [[nodiscard]] static Value null();
    // `classes` is the class chain from the object's own class up to the root, e.g.
    // {"VelloraGroup", "VelloraDatabaseObject", "NSObject"}; its first name is the class name.
    // Fields are archived in the given order; a Nil field is written as nil, an absent one not.
    [[nodiscard]] static Value object(QStringList classes, QList<Entry> fields);

    [[nodiscard]] Type type() const noexcept { return m_type; }
    [[nodiscard]] bool isNil() const noexcept { return m_type == Type::Nil; }
    [[nodiscard]] bool isMutable() const noexcept { return m_mutable; }

    // Scalars. Each getter gives an empty or zero value for another type.
    [[nodiscard]] QString toString() const;
    [[nodiscard]] QByteArray toData() const;
    [[nodiscard]] double toDate() const;
    // The number as the property-list scalar it is archived as (integer, real or boolean).
    [[nodiscard]] const plist::Value &scalar() const noexcept { return m_scalar; }

    // Arrays and sets; empty for another type.
    [[nodiscard]] const QList<Value> &elements() const;
    // Dictionary entries or object fields, in order; empty for another type.
    [[nodiscard]] const QList<Entry> &entries() const;
    // The value of a dictionary key or an object field (linear search), nullptr when absent.
    [[nodiscard]] const Value *value(QStringView key) const;
    [[nodiscard]] const QList<IndexRange> &ranges() const;
    // An object's class chain and class name; empty for another type.
    [[nodiscard]] const QStringList &classes() const;
    [[nodiscard]] QString className() const;

    // The shared node behind an array, set, dictionary, index set or object (nullptr for the
    // other types): equal identities mean one object, which the archiver writes once.
    [[nodiscard]] const void *identity() const noexcept { return m_node.constData(); }

    // How many values a walk that copies shared objects would visit: 1 for a scalar, 1 plus the
    // children's counts for a container (saturating). Kept when building, so reading it is cheap.
    [[nodiscard]] quint64 treeSize() const noexcept;

    // Deep equality of type, mutability, class chains, keys in order and scalars (reals and
    // dates by their bits). Shared nodes are compared once, so a graph that shares heavily
    // compares in time linear in its distinct nodes.
    friend bool operator==(const Value &a, const Value &b);
    friend bool operator!=(const Value &a, const Value &b) { return !(a == b); }

private:
    struct Node;

    Value(Type type, Mutability mutability, plist::Value scalar);
    Value(Type type, Mutability mutability, Node *node);

    Type m_type = Type::Nil;
    bool m_mutable = false;
    plist::Value m_scalar;
    // Never changed once built, which is what lets values share it.
    QExplicitlySharedDataPointer<Node> m_node;
};

// One node holds whichever lists its type uses; the others stay empty and cost no allocation.
struct Value::Node : QSharedData
{
    QList<Value> elements;
    QList<Entry> entries;
    QList<IndexRange> ranges;
    QStringList classes;
    quint64 treeSize = 1;
};

} // namespace vellora::keyed
