#include "platform/keyed/keyedarchiver.h"

#include "platform/keyed/foundationclasses.h"
#include "platform/keyed/keyedformat.h"
#include "platform/keyed/rangedata.h"
#include "platform/plist/plistio.h"

#include <QHash>
#include <QSet>

#include <bit>
#include <limits>

using namespace Qt::StringLiterals;

namespace vellora::keyed {

namespace {

// Longer strings (extracted document text) are rarely repeated and costly to hash, so only
// shorter ones are shared; the choice is fixed, so the output stays reproducible.
constexpr qsizetype MaxSharedStringLength = 128;

// A number as the archive stores it: kind and bits, so that 1, 1.0, 1.0f and true stay apart.
struct NumberKey
{
    quint8 kind;
    quint64 bits;
    friend bool operator==(const NumberKey &, const NumberKey &) = default;
};

size_t qHash(const NumberKey &key, size_t seed = 0)
{
    return ::qHash(key.bits, seed) ^ key.kind;
}

NumberKey numberKey(const plist::Value &number)
{
    switch (number.type()) {
    case plist::Type::Integer:
        return number.isUnsignedAboveInt64() ? NumberKey{1, number.toUnsigned()}
                                             : NumberKey{0, static_cast<quint64>(number.toInteger())};
    case plist::Type::Real:
        return NumberKey{quint8(number.isFloat32() ? 3 : 2), std::bit_cast<quint64>(number.toReal())};
    default:
        return NumberKey{4, number.toBool() ? 1u : 0u};
    }
}

QString escapedKey(const QString &key)
{
    return key.startsWith(u'$') ? u'$' + key : key;
}

class Archiver
{
public:
    Archiver() { m_objects.append(plist::Value::fromString(NullMarker.toString())); }

    [[nodiscard]] std::optional<plist::Dictionary> encodeTop(const TopLevel &top)
    {
        plist::Dictionary references;
        QSet<QString> keys;
        for (const auto &[key, value] : top) {
            if (keys.contains(key))
                return failed(u"the top level holds the key \"%1\" twice"_s.arg(key));
            keys.insert(key);
            if (value.treeSize() > UnarchiveOptions().maxTreeSize)
                return failed(
                    u"\"%1\" expands to more than %2 values"_s.arg(key).arg(UnarchiveOptions().maxTreeSize));
            quint64 uid = 0;
            if (!encode(value, 1, uid))
                return std::nullopt;
            references.insert(key, plist::Value::fromUid(uid));
        }
        if (m_objects.size() - 1 > UnarchiveOptions().maxObjects)
            return failed(u"more than %1 objects"_s.arg(UnarchiveOptions().maxObjects));
        return references;
    }

    [[nodiscard]] plist::Array takeObjects() { return std::move(m_objects); }
    [[nodiscard]] const QString &error() const { return m_error; }

private:
    std::nullopt_t failed(QString message)
    {
        if (m_error.isEmpty())
            m_error = std::move(message);
        return std::nullopt;
    }

    bool fail(QString message)
    {
        failed(std::move(message));
        return false;
    }

    quint64 append(plist::Value object)
    {
        m_objects.append(std::move(object));
        return static_cast<quint64>(m_objects.size() - 1);
    }

    bool encode(const Value &value, int depth, quint64 &uid)
    {
        uid = 0;
        if (value.isNil())
            return true;
        // Checked on every occurrence, not just the first, since the unarchiver may meet a
        // shared object first along another path.
        if (depth > DefaultMaxDepth)
            return fail(u"values are nested deeper than %1 levels"_s.arg(DefaultMaxDepth));
        if (const void *identity = value.identity()) {
            if (const auto found = m_nodes.constFind(identity); found != m_nodes.cend()) {
                uid = found.value();
                return true;
            }
        }
        switch (value.type()) {
        case Value::Type::String:
            if (!value.isMutable()) {
                uid = plainString(value.toString());
                return true;
            }
            break;
        case Value::Type::Number:
            uid = plainNumber(value.scalar());
            return true;
        case Value::Type::Data:
            if (!value.isMutable()) {
                uid = append(value.scalar());
                return true;
            }
            break;
        default:
            break;
        }
        return encodeObject(value, depth, uid);
    }

    quint64 plainString(const QString &text)
    {
        if (text.size() > MaxSharedStringLength)
            return append(plist::Value::fromString(text));
        const auto found = m_strings.constFind(text);
        if (found != m_strings.cend())
            return found.value();
        const quint64 uid = append(plist::Value::fromString(text));
        m_strings.insert(text, uid);
        return uid;
    }

    quint64 plainNumber(const plist::Value &number)
    {
        const NumberKey key = numberKey(number);
        const auto found = m_numbers.constFind(key);
        if (found != m_numbers.cend())
            return found.value();
        const quint64 uid = append(number);
        m_numbers.insert(key, uid);
        return uid;
    }

    // An object dictionary: the object's UID first, then its contents, then its class, which is
    // the order in which the platform's archiver numbers them.
    bool encodeObject(const Value &value, int depth, quint64 &uid)
    {
        uid = append(plist::Value());
        if (value.identity())
            m_nodes.insert(value.identity(), uid);
        plist::Dictionary object;
        QStringList chain;
        if (value.type() == Value::Type::Object) {
            chain = value.classes();
            if (!encodeCustomObject(value, depth, object))
                return false;
        } else {
            const FoundationClass *foundation = foundationClass(
                value.type(), value.isMutable() ? Mutability::Mutable : Mutability::Immutable);
            if (!foundation)
                return fail(u"a value of an unexpected type"_s);
            chain = foundation->chain;
            if (!encodeFoundationObject(value, depth, object))
                return false;
        }
        object.insert(ClassKey.toString(), plist::Value::fromUid(classUid(chain)));
        m_objects[static_cast<qsizetype>(uid)] = plist::Value::fromDictionary(std::move(object));
        return true;
    }

    bool encodeCustomObject(const Value &value, int depth, plist::Dictionary &object)
    {
        const QString className = value.className();
        if (className.isEmpty())
            return fail(u"an object has no class name"_s);
        if (foundationClass(className))
            return fail(
                u"an application object may not be named \"%1\", a foundation class"_s.arg(className));
        object.reserve(value.entries().size() + 1);
        for (const auto &[key, field] : value.entries()) {
            quint64 reference = 0;
            if (!encode(field, depth + 1, reference))
                return false;
            object.insert(escapedKey(key), plist::Value::fromUid(reference));
        }
        // A repeated field replaced the earlier one, which the count shows without a lookup per field.
        if (object.size() != value.entries().size())
            return fail(u"object of class \"%1\" holds the field \"%2\" twice"_s.arg(
                className, repeatedKey(value.entries())));
        return true;
    }

    static QString repeatedKey(const QList<Entry> &entries)
    {
        QSet<QString> seen;
        for (const Entry &entry : entries) {
            if (seen.contains(entry.first))
                return entry.first;
            seen.insert(entry.first);
        }
        return {};
    }

    bool encodeReferences(const QList<Value> &values, int depth, plist::Array &references)
    {
        references.reserve(values.size());
        for (const Value &element : values) {
            quint64 reference = 0;
            if (!encode(element, depth + 1, reference))
                return false;
            references.append(plist::Value::fromUid(reference));
        }
        return true;
    }

    bool encodeFoundationObject(const Value &value, int depth, plist::Dictionary &object)
    {
        switch (value.type()) {
        case Value::Type::String:
            object.insert(StringKey.toString(), value.scalar());
            return true;
        case Value::Type::Data:
            object.insert(DataKey.toString(), value.scalar());
            return true;
        case Value::Type::Date:
            object.insert(TimeKey.toString(), plist::Value::fromReal(value.toDate()));
            return true;
        case Value::Type::Array:
        case Value::Type::Set: {
            plist::Array references;
            if (!encodeReferences(value.elements(), depth, references))
                return false;
            object.insert(ObjectsKey.toString(), plist::Value::fromArray(std::move(references)));
            return true;
        }
        case Value::Type::Dictionary:
            return encodeDictionary(value, depth, object);
        case Value::Type::IndexSet:
            encodeIndexSet(value.ranges(), object);
            return true;
        case Value::Type::Null:
            return true;
        case Value::Type::Nil:
        case Value::Type::Number:
        case Value::Type::Object:
            break;
        }
        return fail(u"a value of an unexpected type"_s);
    }

    // All keys first, then all values, as the platform's archiver orders them.
    bool encodeDictionary(const Value &value, int depth, plist::Dictionary &object)
    {
        QList<Value> keys;
        QList<Value> values;
        keys.reserve(value.entries().size());
        values.reserve(value.entries().size());
        QSet<QString> seen;
        for (const auto &[key, entryValue] : value.entries()) {
            if (seen.contains(key))
                return fail(u"a dictionary holds the key \"%1\" twice"_s.arg(key));
            seen.insert(key);
            keys.append(Value::string(key));
            values.append(entryValue);
        }
        plist::Array keyReferences;
        plist::Array valueReferences;
        if (!encodeReferences(keys, depth, keyReferences) ||
            !encodeReferences(values, depth, valueReferences))
            return false;
        object.insert(KeysKey.toString(), plist::Value::fromArray(std::move(keyReferences)));
        object.insert(ObjectsKey.toString(), plist::Value::fromArray(std::move(valueReferences)));
        return true;
    }

    static plist::Value unsignedInteger(quint64 value) { return plist::Value::fromUnsigned(value); }

    static void encodeIndexSet(const QList<IndexRange> &ranges, plist::Dictionary &object)
    {
        object.insert(RangeCountKey.toString(), unsignedInteger(static_cast<quint64>(ranges.size())));
        if (ranges.size() == 1) {
            object.insert(LocationKey.toString(), unsignedInteger(ranges.constFirst().location));
            object.insert(LengthKey.toString(), unsignedInteger(ranges.constFirst().length));
        } else if (ranges.size() > 1) {
            object.insert(RangeDataKey.toString(), plist::Value::fromData(encodeRangeData(ranges)));
        }
    }

    // One class description per class chain, numbered when first needed.
    quint64 classUid(const QStringList &chain)
    {
        const auto found = m_classes.constFind(chain);
        if (found != m_classes.cend())
            return found.value();
        plist::Array classes;
        classes.reserve(chain.size());
        for (const QString &name : chain)
            classes.append(plist::Value::fromString(name));
        plist::Dictionary description;
        description.insert(ClassNameKey.toString(), plist::Value::fromString(chain.constFirst()));
        description.insert(ClassesKey.toString(), plist::Value::fromArray(std::move(classes)));
        const quint64 uid = append(plist::Value::fromDictionary(std::move(description)));
        m_classes.insert(chain, uid);
        return uid;
    }

    plist::Array m_objects;
    QHash<const void *, quint64> m_nodes;
    QHash<QString, quint64> m_strings;
    QHash<NumberKey, quint64> m_numbers;
    QHash<QStringList, quint64> m_classes;
    QString m_error;
};

} // namespace

QByteArray archiveTopLevel(const TopLevel &top, QString *errorString)
{
    Archiver archiver;
    std::optional<plist::Dictionary> references = archiver.encodeTop(top);
    if (!references) {
        if (errorString)
            *errorString = u"cannot archive: %1"_s.arg(archiver.error());
        return {};
    }
    plist::Dictionary root;
    root.insert(VersionKey.toString(), plist::Value::fromInteger(ArchiveVersion));
    root.insert(ArchiverKey.toString(), plist::Value::fromString(ArchiverName.toString()));
    root.insert(TopKey.toString(), plist::Value::fromDictionary(std::move(*references)));
    root.insert(ObjectsTableKey.toString(), plist::Value::fromArray(archiver.takeObjects()));
    QString plistError;
    QByteArray bytes = plist::writeBinary(plist::Value::fromDictionary(std::move(root)), &plistError);
    if (bytes.isEmpty() && errorString)
        *errorString = u"cannot archive: %1"_s.arg(plistError);
    return bytes;
}

QByteArray archive(const Value &root, QString *errorString)
{
    return archiveTopLevel(TopLevel{{RootKey.toString(), root}}, errorString);
}

} // namespace vellora::keyed
