/*
 * Converts between model objects and keyed-archive Value trees, driven by each class's FieldTable.
 * archivedValue() walks the fields in table order, skips invalid ones and converts each one,
 * recursing through objectList() for nested objects. Restoring goes through
 * Restorer::restore<T>(), which checks the class, creates the object and matches stored entries to
 * table indexes. It converts each entry with restoredFieldValue(), or recurses for object lists,
 * and keeps the first failure's message. archivedClassChain(), archivedNumber() and
 * describeArchived() are also used by the streaming container writer.
 */
#include "model/modelarchiving.h"

#include "model/velloracontainer.h"
#include "model/velloradocument.h"
#include "model/velloragroup.h"
#include "model/velloralogobject.h"
#include "model/vellorapreferences.h"
#include "values/date.h"

#include <QSet>

using namespace Qt::StringLiterals;
using vellora::keyed::Entry;
using vellora::keyed::Mutability;
using vellora::keyed::Value;
namespace plist = vellora::plist;

const QStringList &archivedClassChain(QLatin1StringView className)
{
    // Built once, on the first call. Each chain is the class name followed by
    // VelloraDatabaseObject and NSObject.
    static const QStringList base{u"VelloraDatabaseObject"_s, u"NSObject"_s};
    static const QStringList chains[] = {
        QStringList{QString(VelloraContainer::archivedClassName)} + base,
        QStringList{QString(VelloraGroup::archivedClassName)} + base,
        QStringList{QString(VelloraDocument::archivedClassName)} + base,
        QStringList{QString(VelloraLogObject::archivedClassName)} + base,
        QStringList{QString(VelloraPreferences::archivedClassName)} + base,
    };
    // className must be one of the five archived classes; the return after Q_UNREACHABLE only
    // satisfies the return type.
    for (const QStringList &chain : chains) {
        if (chain.constFirst() == className)
            return chain;
    }
    Q_UNREACHABLE();
    return chains[0];
}

Value archivedNumber(const QVariant &number)
{
    // Every type other than the four listed, including int and qint64, is archived as an integer
    // through toLongLong(). For example, QVariant(int(5)) becomes integer 5.
    switch (number.metaType().id()) {
    case QMetaType::Bool:
        return Value::boolean(number.toBool());
    case QMetaType::Float:
        return Value::float32(number.toFloat());
    case QMetaType::Double:
        return Value::real(number.toDouble());
    case QMetaType::ULongLong:
        return Value::number(plist::Value::fromUnsigned(number.toULongLong()));
    default:
        return Value::integer(number.toLongLong());
    }
}

namespace {

// Each nested object is turned into a full object Value by recursing through archivedValue().
template <typename List> Value objectList(const QVariant &field)
{
    QList<Value> elements;
    const List objects = field.value<List>();
    elements.reserve(objects.size());
    for (const auto &object : objects)
        elements.append(archivedValue(*object));
    return Value::array(std::move(elements), Mutability::Mutable);
}

Value fieldValueToArchive(FieldKind kind, const QVariant &field)
{
    switch (kind) {
    case FieldKind::Text:
        return Value::string(field.toString());
    case FieldKind::Date:
        return Value::date(field.value<Date>().secondsSinceReferenceDate());
    case FieldKind::Number:
        return archivedNumber(field);
    case FieldKind::Dictionary:
        return field.value<Value>();
    case FieldKind::TextList: {
        QList<Value> texts;
        for (const QString &text : field.toStringList())
            texts.append(Value::string(text));
        return Value::array(std::move(texts), Mutability::Mutable);
    }
    case FieldKind::Groups:
        return objectList<VelloraGroupList>(field);
    case FieldKind::Documents:
        return objectList<VelloraDocumentList>(field);
    case FieldKind::Logs:
        return objectList<VelloraLogObjectList>(field);
    }
    Q_UNREACHABLE();
    return {};
}

} // namespace

// Gives the phrase used in restore error messages; a type outside the switch gives an empty
// string.
QString describeArchived(const Value &value)
{
    switch (value.type()) {
    case Value::Type::Nil:
        return u"nothing"_s;
    case Value::Type::String:
        return u"a text"_s;
    case Value::Type::Number:
        return u"a number"_s;
    case Value::Type::Date:
        return u"a date"_s;
    case Value::Type::Data:
        return u"bytes"_s;
    case Value::Type::Array:
        return u"a list"_s;
    case Value::Type::Dictionary:
        return u"a dictionary"_s;
    case Value::Type::Set:
        return u"a set"_s;
    case Value::Type::IndexSet:
        return u"an index set"_s;
    case Value::Type::Null:
        return u"a null object"_s;
    case Value::Type::Object:
        return u"an object of class "_s + value.className();
    }
    return {};
}

namespace {

bool convertNumber(const plist::Value &scalar, QVariant &field)
{
    switch (scalar.type()) {
    case plist::Type::Boolean:
        field = scalar.toBool();
        return true;
    case plist::Type::Integer:
        // Integers above the qint64 range stay quint64, so 2^63 comes back as ULongLong and
        // archivedNumber() writes it again through fromUnsigned().
        field = scalar.isUnsignedAboveInt64() ? QVariant(scalar.toUnsigned()) : QVariant(scalar.toInteger());
        return true;
    case plist::Type::Real:
        // Reals stored as 32-bit come back as float, so archivedNumber() writes them as float32
        // again.
        field = scalar.isFloat32() ? QVariant(float(scalar.toReal())) : QVariant(scalar.toReal());
        return true;
    default:
        return false;
    }
}

// A single non-string element rejects the whole list; an empty array gives an empty QStringList.
bool convertTexts(const Value &stored, QVariant &field)
{
    if (stored.type() != Value::Type::Array)
        return false;
    QStringList texts;
    texts.reserve(stored.elements().size());
    for (const Value &element : stored.elements()) {
        if (element.type() != Value::Type::String)
            return false;
        texts.append(element.toString());
    }
    field = texts;
    return true;
}

} // namespace

bool restoredFieldValue(FieldKind kind, const Value &stored, QVariant &field)
{
    switch (kind) {
    case FieldKind::Text:
        if (stored.type() != Value::Type::String)
            return false;
        field = stored.toString();
        return true;
    case FieldKind::Date:
        if (stored.type() != Value::Type::Date)
            return false;
        field = QVariant::fromValue(Date(stored.toDate()));
        return true;
    case FieldKind::Number:
        // A stored value of the wrong type, such as a string in a Number field, is refused.
        return stored.type() == Value::Type::Number && convertNumber(stored.scalar(), field);
    case FieldKind::Dictionary:
        if (stored.type() != Value::Type::Dictionary)
            return false;
        field = QVariant::fromValue(stored);
        return true;
    case FieldKind::TextList:
        return convertTexts(stored, field);
    // Object lists need the Restorer's recursion, so this function refuses them;
    // Restorer::convert() handles these kinds before it gets here.
    case FieldKind::Groups:
    case FieldKind::Documents:
    case FieldKind::Logs:
        break;
    }
    return false;
}

namespace {

// Restores objects and reports the first thing that does not fit.
class Restorer
{
public:
    explicit Restorer(QString *errorString) : m_errorString(errorString) {}

    template <typename T> std::shared_ptr<T> restore(const Value &value)
    {
        // The class name must match exactly; a superclass or subclass name is refused.
        if (value.type() != Value::Type::Object || value.className() != T::archivedClassName) {
            fail(u"expected an object of class %1 but found %2"_s.arg(T::archivedClassName,
                                                                      describeArchived(value)));
            return nullptr;
        }
        std::shared_ptr<T> object = T::createForRestoring();
        const FieldTable table = T::fieldTable();
        qsizetype expected = 0;
        for (const Entry &entry : value.entries()) {
            // Archives list their fields in table order, so the next field is tried first.
            qsizetype index = expected < qsizetype(table.size()) && table[expected].key == entry.first
                                  ? expected
                                  : fieldIndex(table, entry.first);
            expected = index + 1;
            // Keys this version does not know, and fields archived as nil, leave nothing behind.
            if (index < 0 || entry.second.isNil())
                continue;
            QVariant field;
            if (!convert(table[index].kind, entry.second, field)) {
                fail(u"field \u201c%1\u201d of %2 holds %3"_s.arg(entry.first, T::archivedClassName,
                                                                  describeArchived(entry.second)));
                return nullptr;
            }
            // setFieldValue() takes the table index that the key was matched to.
            object->setFieldValue(index, field);
        }
        return object;
    }

private:
    bool convert(FieldKind kind, const Value &stored, QVariant &field)
    {
        switch (kind) {
        case FieldKind::Groups:
            return convertObjects<VelloraGroup>(stored, field);
        case FieldKind::Documents:
            return convertObjects<VelloraDocument>(stored, field);
        case FieldKind::Logs:
            return convertObjects<VelloraLogObject>(stored, field);
        default:
            return restoredFieldValue(kind, stored, field);
        }
    }

    // One element that fails to restore fails the whole list; restore<T>() has already recorded
    // its more specific message.
    template <typename T> bool convertObjects(const Value &stored, QVariant &field)
    {
        if (stored.type() != Value::Type::Array)
            return false;
        QList<std::shared_ptr<T>> objects;
        objects.reserve(stored.elements().size());
        for (const Value &element : stored.elements()) {
            std::shared_ptr<T> object = restore<T>(element);
            if (!object)
                return false;
            objects.append(std::move(object));
        }
        field = QVariant::fromValue(objects);
        return true;
    }

    void fail(const QString &message)
    {
        // The innermost failure says the most; outer levels keep it.
        if (m_errorString && !m_failed)
            *m_errorString = message;
        m_failed = true;
    }

    QString *m_errorString;
    bool m_failed = false;
};

} // namespace

// fromRawData() wraps the key's characters without copying them, so the entry keys rely on the
// table's key storage staying alive.
Value archivedValue(const VelloraDatabaseObject &object)
{
    const FieldTable table = object.fields();
    QList<Entry> fields;
    fields.reserve(qsizetype(table.size()));
    for (qsizetype i = 0; i < qsizetype(table.size()); ++i) {
        const QVariant field = object.fieldValue(i);
        if (field.isValid())
            fields.append({QString::fromRawData(table[i].key.data(), table[i].key.size()),
                           fieldValueToArchive(table[i].kind, field)});
    }
    return Value::object(archivedClassChain(object.className()), std::move(fields));
}

QSet<QString> archivedClassNames()
{
    return {QString(VelloraContainer::archivedClassName), QString(VelloraGroup::archivedClassName),
            QString(VelloraDocument::archivedClassName), QString(VelloraLogObject::archivedClassName),
            QString(VelloraPreferences::archivedClassName)};
}

// A fresh Restorer per call starts with its failure flag clear.
std::shared_ptr<VelloraContainer> restoreContainer(const Value &value, QString *errorString)
{
    return Restorer(errorString).restore<VelloraContainer>(value);
}

std::shared_ptr<VelloraPreferences> restorePreferences(const Value &value, QString *errorString)
{
    return Restorer(errorString).restore<VelloraPreferences>(value);
}
