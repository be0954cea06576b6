/*
 * Builds keyed-archive property lists by hand for tests. Small helpers wrap plist Values, and
 * Archive gathers objects into $objects and writes the header dictionary as a binary plist. Each
 * add returns the index that later objects use as a UID, so objects must be added in the order
 * their references assume.
 */
#pragma once

// Builds keyed archives object by object, bypassing our archiver, so that tests can write what
// the archiver never would.

#include "platform/plist/plistio.h"
#include "platform/plist/plistvalue.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <utility>

namespace rawarchive {

using vellora::plist::Array;
using vellora::plist::Dictionary;
using vellora::plist::Value;

inline Value uid(quint64 index)
{
    return Value::fromUid(index);
}

inline Value str(const QString &text)
{
    return Value::fromString(text);
}

inline Value integer(qint64 number)
{
    return Value::fromInteger(number);
}

inline Value dict(std::initializer_list<std::pair<QString, Value>> entries)
{
    Dictionary dictionary;
    for (const auto &[key, value] : entries)
        dictionary.insert(key, value);
    return Value::fromDictionary(dictionary);
}

inline Value array(std::initializer_list<Value> elements)
{
    return Value::fromArray(Array(elements));
}

inline Value uids(std::initializer_list<quint64> indexes)
{
    Array references;
    for (const quint64 index : indexes)
        references.append(uid(index));
    return Value::fromArray(references);
}

// A class description: {"$classname": chain[0], "$classes": chain}.
inline Value classDescription(const QStringList &chain)
{
    Array classes;
    for (const QString &name : chain)
        classes.append(str(name));
    return dict({{QStringLiteral("$classname"), str(chain.constFirst())},
                 {QStringLiteral("$classes"), Value::fromArray(classes)}});
}

struct Archive
{
    Value archiver = str(QStringLiteral("NSKeyedArchiver"));
    Value version = integer(100000);
    Value top = dict({{QStringLiteral("root"), uid(1)}});
    // Index 0 holds the "$null" marker, so the first add returns 1, which is the UID the default
    // $top names as root.
    Array objects{str(QStringLiteral("$null"))};

    // Appends an object and answers its UID.
    quint64 add(Value object)
    {
        objects.append(std::move(object));
        // The new object's index in $objects is its UID. After the first add, objects holds 2
        // entries and this returns 1.
        return quint64(objects.size() - 1);
    }

    [[nodiscard]] QByteArray bytes() const
    {
        Dictionary root;
        // A header field set to an invalid Value() is left out, which is how tests build an
        // archive with no $archiver. $objects is always written.
        if (archiver.isValid())
            root.insert(QStringLiteral("$archiver"), archiver);
        if (version.isValid())
            root.insert(QStringLiteral("$version"), version);
        if (top.isValid())
            root.insert(QStringLiteral("$top"), top);
        root.insert(QStringLiteral("$objects"), Value::fromArray(objects));
        return vellora::plist::writeBinary(Value::fromDictionary(root));
    }
};

} // namespace rawarchive
