/*
 * Turns a decoded keyed-archive value tree into JSON. archiveValueToJson switches on the value's
 * type and passes numbers, data, arrays and dictionaries to helpers, which call it back for nested
 * values. A data blob that is itself a binary property list is decoded and nested in place.
 */
#include "cli/archivejson.h"

#include "package/databasefile.h"
#include "platform/keyed/keyedunarchiver.h"
#include "values/date.h"
#include "values/md5.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::StringLiterals;
using vellora::keyed::Value;
namespace plist = vellora::plist;

namespace {

// Booleans and reals keep their JSON kinds, and integers that fit in int64 stay exact. Unsigned
// values above the int64 range become doubles and may round, so 18446744073709551615 prints as
// about 1.8446744073709552e19.
QJsonValue numberToJson(const plist::Value &number)
{
    switch (number.type()) {
    case plist::Type::Boolean:
        return number.toBool();
    case plist::Type::Real:
        return number.toReal();
    default:
        return number.isUnsignedAboveInt64() ? QJsonValue(double(number.toUnsigned()))
                                             : QJsonValue(number.toInteger());
    }
}

QJsonObject dataToJson(const QByteArray &bytes)
{
    // Only the size and MD5 digest stand for the bytes; the contents themselves are not printed.
    QJsonObject data{{u"bytes"_s, bytes.size()}, {u"md5"_s, md5String(bytes)}};
    // The sealed container bytes are a keyed archive of their own.
    if (bytes.startsWith("bplist00")) {
        if (const std::optional<Value> nested = vellora::keyed::unarchive(bytes, archiveUnarchiveOptions()))
            data.insert(u"archive"_s, archiveValueToJson(*nested));
    }
    return data;
}

QJsonObject entriesToJson(const QList<vellora::keyed::Entry> &entries)
{
    QJsonObject object;
    // A repeated key keeps the last value, since insert overwrites.
    for (const vellora::keyed::Entry &entry : entries)
        object.insert(entry.first, archiveValueToJson(entry.second));
    return object;
}

QJsonArray elementsToJson(const QList<Value> &elements)
{
    QJsonArray array;
    for (const Value &element : elements)
        array.append(archiveValueToJson(element));
    return array;
}

} // namespace

QJsonValue archiveValueToJson(const Value &value)
{
    switch (value.type()) {
    case Value::Type::Nil:
    // Both kinds of missing value become JSON null.
    case Value::Type::Null:
        return QJsonValue::Null;
    case Value::Type::String:
        return value.toString();
    case Value::Type::Number:
        return numberToJson(value.scalar());
    case Value::Type::Date: {
        // A date that gives no valid QDateTime is printed as the raw value toDate returns.
        const QDateTime time = Date(value.toDate()).toDateTime();
        return time.isValid() ? QJsonValue(time.toUTC().toString(Qt::ISODateWithMs))
                              : QJsonValue(value.toDate());
    }
    case Value::Type::Data:
        return dataToJson(value.toData());
    case Value::Type::Array:
    // A set comes out as an array, in element order.
    case Value::Type::Set:
        return elementsToJson(value.elements());
    case Value::Type::Dictionary:
        return entriesToJson(value.entries());
    case Value::Type::IndexSet: {
        QJsonArray ranges;
        for (const vellora::keyed::IndexRange &range : value.ranges())
            ranges.append(QJsonArray{double(range.location), double(range.length)});
        return ranges;
    }
    case Value::Type::Object: {
        QJsonObject object = entriesToJson(value.entries());
        // "$class" is inserted last, so it overwrites any entry of that name.
        object.insert(u"$class"_s, value.className());
        return object;
    }
    }
    return QJsonValue::Null;
}
