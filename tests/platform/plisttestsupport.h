/*
 * Test helpers for the plist layer: a text rendering of `vellora::plist::Value` that QCOMPARE
 * prints on mismatch, one-line builders for expected values, and `BinaryFile`, which assembles
 * bplist00 bytes from hand-written object bytes. `BinaryFile::build` lays the objects after the
 * header, records where each starts, and appends the offset table and trailer. Any trailer field
 * can be overridden to produce a malformed file.
 */
#pragma once

// Shorthands for building expected property-list values and hand-made binary files in tests.
#include "platform/plist/plistvalue.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QtEndian>

#include <cstring>
#include <initializer_list>
#include <optional>
#include <utility>

Q_DECLARE_METATYPE(vellora::plist::Value)

namespace vellora::plist {

// Compact text of a value, for failure messages.
inline QString describe(const Value &value)
{
    // Every type gets a short literal form, so a mismatch in a nested array or dictionary shows
    // exactly where it lies.
    switch (value.type()) {
    case Type::Invalid:
        return QStringLiteral("invalid");
    case Type::String:
        return u'"' + value.toString() + u'"';
    case Type::Integer:
        // Values above the qint64 range get a `u` suffix so they cannot be mistaken for negative
        // integers.
        return value.isUnsignedAboveInt64() ? QString::number(value.toUnsigned()) + u'u'
                                            : QString::number(value.toInteger());
    case Type::Real:
        // Seventeen significant digits set apart any two different doubles, and `f` marks values
        // held at single precision.
        return QString::number(value.toReal(), 'g', 17) + (value.isFloat32() ? u"f" : u"");
    case Type::Boolean:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case Type::Date:
        return u"date(" + QString::number(value.toDate(), 'g', 17) + u')';
    case Type::Data:
        return u"<" + QString::fromLatin1(value.toData().toHex()) + u'>';
    case Type::Uid:
        return u"UID(" + QString::number(value.toUid()) + u')';
    case Type::Array: {
        QStringList items;
        for (const Value &item : value.toArray())
            items.append(describe(item));
        return u'[' + items.join(u", ") + u']';
    }
    case Type::Dictionary: {
        QStringList items;
        for (const auto &[key, item] : value.toDictionary())
            items.append(key + u": " + describe(item));
        return u'{' + items.join(u", ") + u'}';
    }
    }
    // Reached only for a type value outside the enumerators handled above.
    return {};
}

// Lets QCOMPARE print the values it finds different.
inline char *toString(const Value &value)
{
    // QTest finds this overload by argument-dependent lookup and frees the `qstrdup` copy itself
    // with delete[].
    return qstrdup(describe(value).toUtf8().constData());
}

} // namespace vellora::plist

namespace plisttest {

using vellora::plist::Array;
using vellora::plist::Dictionary;
using vellora::plist::Value;

// One-line builders for expected values, each wrapping the matching `Value::from…` factory.
inline Value str(const QString &s)
{
    return Value::fromString(s);
}
inline Value integer(qint64 i)
{
    return Value::fromInteger(i);
}
inline Value real(double r)
{
    return Value::fromReal(r);
}
inline Value boolean(bool b)
{
    return Value::fromBool(b);
}
inline Value uid(quint64 u)
{
    return Value::fromUid(u);
}
inline Value data(const QByteArray &d)
{
    return Value::fromData(d);
}
inline Value array(std::initializer_list<Value> items)
{
    return Value::fromArray(Array(items));
}

inline Value dict(std::initializer_list<std::pair<QString, Value>> entries)
{
    // Entries are inserted in the order listed, so the result follows whatever rule
    // `Dictionary::insert` has for order and repeated keys.
    Dictionary d;
    for (const auto &[key, value] : entries)
        d.insert(key, value);
    return Value::fromDictionary(d);
}

// Assembles a bplist00 file from the raw bytes of its objects. The trailer fields default to
// what a correct file needs and can each be overridden to make a broken one.
struct BinaryFile
{
    // Raw bytes of each object, stored back to back in the order given; the object's index in the
    // list is its object number.
    QList<QByteArray> objects;
    int offsetSize = 1;
    // Written only to the trailer; reference bytes inside `objects` must already use this width.
    int refSize = 1;
    quint64 topObject = 0;
    // Left empty, these take the real object count and table position.
    std::optional<quint64> objectCount;
    std::optional<quint64> tableOffset;
    // Replaces the offset of an object, to point it elsewhere.
    std::optional<std::pair<int, quint64>> offsetOverride;

    QByteArray build() const
    {
        // Objects start after the 8-byte header, so the first offset is always 8 unless
        // overridden.
        QByteArray bytes("bplist00");
        QList<quint64> offsets;
        for (const QByteArray &object : objects) {
            offsets.append(quint64(bytes.size()));
            bytes += object;
        }
        // The index is an object number in the offset table, not a byte position.
        if (offsetOverride)
            offsets[offsetOverride->first] = offsetOverride->second;
        // Example: objects of 2 and 3 bytes get offsets 8 and 10, the table starts at 13, and with
        // offsetSize 1 it reads 08 0A.
        const quint64 table = quint64(bytes.size());
        for (const quint64 offset : offsets)
            bytes += bigEndian(offset, offsetSize);
        // The trailer is 32 bytes: six unused zero bytes, the two size bytes, then object count,
        // top object and table offset as 8-byte big-endian numbers.
        QByteArray trailer(6, '\0');
        trailer += char(offsetSize);
        trailer += char(refSize);
        trailer += bigEndian(objectCount.value_or(quint64(objects.size())), 8);
        trailer += bigEndian(topObject, 8);
        trailer += bigEndian(tableOffset.value_or(table), 8);
        return bytes + trailer;
    }

    // Keeps only the low `width` bytes, most significant first: bigEndian(0x1234, 2) gives 12 34,
    // bigEndian(0x0102, 1) gives just 02, and width 0 gives empty bytes.
    static QByteArray bigEndian(quint64 value, int width)
    {
        QByteArray bytes(width, '\0');
        for (int i = width - 1; i >= 0; --i, value >>= 8)
            bytes[i] = char(value & 0xFF);
        return bytes;
    }
};

// Object bytes from hex text, e.g. hex("A2 01 02").
inline QByteArray hex(const char *text)
{
    // Spaces are removed before decoding, so hex("A2 01 02") gives the three bytes A2, 01 and 02.
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

} // namespace plisttest
