/*
 * Turns a tree of values into the platform's keyed-archive bytes. archiveTopLevel checks each
 * top-level key and value against the unarchiver's default limits, then ValueArchiver walks each
 * value depth-first into one shared ArchiveStream that hands out UIDs and finally produces the
 * bytes. encode reuses the UID of a value whose identity was already written, encodeUnshared
 * writes immutable strings, immutable data and numbers as plain entries, and encodeObject writes
 * everything else as an object dictionary with a "$class" reference. Only the first failure
 * message is kept.
 */
#include "platform/keyed/keyedarchiver.h"

#include "platform/keyed/foundationclasses.h"
#include "platform/keyed/keyedformat.h"
#include "platform/keyed/rangedata.h"
#include "platform/keyed/valuearchiver.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace vellora::keyed {

namespace {

// Adds one "$" to a user key that starts with "$", so a field named "$class" is stored as
// "$$class" and cannot be taken for the archiver's own key; the unarchiver strips one "$" from
// keys starting with "$$".
QString escapedKey(const QString &key)
{
    return key.startsWith(u'$') ? u'$' + key : key;
}

// Used only to name the culprit in an error. Example: keys a, b, a give "a"; all-distinct keys
// give an empty string.
QString repeatedKey(const QList<Entry> &entries)
{
    QSet<QString> seen;
    for (const Entry &entry : entries) {
        if (seen.contains(entry.first))
            return entry.first;
        seen.insert(entry.first);
    }
    return {};
}

plist::Value unsignedInteger(quint64 value)
{
    return plist::Value::fromUnsigned(value);
}

// Follows the platform's layout: the range count is always stored, a single range as separate
// location and length, and two or more ranges packed into one data blob; an empty set stores only
// a count of 0. decodeIndexSet reads the same three cases.
void encodeIndexSet(const QList<IndexRange> &ranges, plist::Dictionary &object)
{
    object.insert(RangeCountKey.toString(), unsignedInteger(static_cast<quint64>(ranges.size())));
    if (ranges.size() == 1) {
        object.insert(LocationKey.toString(), unsignedInteger(ranges.constFirst().location));
        object.insert(LengthKey.toString(), unsignedInteger(ranges.constFirst().length));
    } else if (ranges.size() > 1) {
        object.insert(RangeDataKey.toString(), plist::Value::fromData(encodeRangeData(ranges)));
    }
}

} // namespace

bool ValueArchiver::fail(QString message)
{
    // A later fail call leaves the first message unchanged but still returns false, so callers can
    // return its result directly.
    if (m_error.isEmpty())
        m_error = std::move(message);
    return false;
}

bool ValueArchiver::encode(const Value &value, int depth, quint32 &uid)
{
    // A value whose identity was already written gets its earlier UID back, so the shared node
    // appears once; values without an identity are encoded anew each time they occur.
    if (const void *identity = value.identity()) {
        if (const auto found = m_nodes.constFind(identity); found != m_nodes.cend()) {
            // Checked on every occurrence, not just the first, since the unarchiver may meet a
            // shared object first along another path.
            if (depth > DefaultMaxDepth)
                return fail(u"values are nested deeper than %1 levels"_s.arg(DefaultMaxDepth));
            uid = found.value();
            return true;
        }
    }
    return encodeUnshared(value, depth, uid);
}

bool ValueArchiver::encodeUnshared(const Value &value, int depth, quint32 &uid)
{
    // UID 0 stands for nil ($objects[0] is "$null"), so a nil value needs no entry of its own.
    uid = 0;
    if (value.isNil())
        return true;
    if (depth > DefaultMaxDepth)
        return fail(u"values are nested deeper than %1 levels"_s.arg(DefaultMaxDepth));
    switch (value.type()) {
    case Value::Type::String:
        // A mutable string falls through to encodeObject and becomes an NSMutableString
        // dictionary, since a plain entry cannot carry mutability; mutable data is handled the
        // same way below.
        if (!value.isMutable()) {
            uid = m_stream.plainString(*value.scalar().stringPtr());
            return true;
        }
        break;
    case Value::Type::Number:
        // The foundation table has no row for numbers, so they are only ever written as plain
        // entries.
        uid = m_stream.plainNumber(value.scalar());
        return true;
    case Value::Type::Data:
        if (!value.isMutable()) {
            uid = m_stream.plainData(*value.scalar().dataPtr());
            return true;
        }
        break;
    default:
        break;
    }
    return encodeObject(value, depth, uid);
}

bool ValueArchiver::encodeObject(const Value &value, int depth, quint32 &uid)
{
    // The UID is reserved and recorded in m_nodes before any child is encoded, so the parent's UID
    // precedes its children's and a later occurrence of the same identity resolves to this UID.
    uid = m_stream.reserve();
    if (value.identity())
        m_nodes.insert(value.identity(), uid);
    plist::Dictionary object;
    QStringList chain;
    // Custom objects carry their own class chain; every other type takes it from the foundation
    // table.
    if (value.type() == Value::Type::Object) {
        chain = value.classes();
        QList<std::pair<QString, quint32>> fields;
        if (!encodeCustomObject(value, depth, fields))
            return false;
        object.reserve(fields.size() + 1);
        for (auto &[key, reference] : fields)
            object.insert(std::move(key), plist::Value::fromUid(reference));
        // A repeated field replaced the earlier one, which the count shows without a lookup per field.
        if (object.size() != value.entries().size())
            return fail(u"object of class \"%1\" holds the field \"%2\" twice"_s.arg(
                value.className(), repeatedKey(value.entries())));
    } else {
        const FoundationClass *foundation =
            foundationClass(value.type(), value.isMutable() ? Mutability::Mutable : Mutability::Immutable);
        if (!foundation)
            return fail(u"a value of an unexpected type"_s);
        chain = foundation->chain;
        if (!encodeFoundationObject(value, depth, object))
            return false;
    }
    // Added after the fields; a user field called "$class" was escaped to "$$class", so this
    // insert cannot replace one.
    object.insert(ClassKey.toString(), plist::Value::fromUid(m_stream.classUid(chain)));
    // Fills the slot reserved at the start of this method.
    m_stream.writeObject(uid, object);
    return true;
}

bool ValueArchiver::encodeCustomObject(const Value &value, int depth,
                                       QList<std::pair<QString, quint32>> &fields)
{
    const QString className = value.className();
    if (className.isEmpty())
        return fail(u"an object has no class name"_s);
    // The unarchiver checks a class name against the foundation table before anything else, so an
    // application object named like a foundation class would be read back as that foundation type.
    if (foundationClass(className))
        return fail(u"an application object may not be named \"%1\", a foundation class"_s.arg(className));
    fields.reserve(value.entries().size());
    for (const auto &[key, field] : value.entries()) {
        quint32 reference = 0;
        if (!encode(field, depth + 1, reference))
            return false;
        fields.append({escapedKey(key), reference});
    }
    return true;
}

// Each element is encoded one level deeper than its container, and the references keep the
// elements' order.
bool ValueArchiver::encodeReferences(const QList<Value> &values, int depth, plist::Array &references)
{
    references.reserve(values.size());
    for (const Value &element : values) {
        quint32 reference = 0;
        if (!encode(element, depth + 1, reference))
            return false;
        references.append(plist::Value::fromUid(reference));
    }
    return true;
}

bool ValueArchiver::encodeFoundationObject(const Value &value, int depth, plist::Dictionary &object)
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
    // Arrays and sets share the "NS.objects" layout; only the class in "$class" tells them apart
    // when read back.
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
    // NSNull carries no field besides "$class".
    case Value::Type::Null:
        return true;
    // encodeUnshared and encodeObject route these types elsewhere, so reaching this point ends in
    // failure.
    case Value::Type::Nil:
    case Value::Type::Number:
    case Value::Type::Object:
        break;
    }
    return fail(u"a value of an unexpected type"_s);
}

// All keys first, then all values, as the platform's archiver orders them.
bool ValueArchiver::encodeDictionary(const Value &value, int depth, plist::Dictionary &object)
{
    QList<Value> keys;
    QList<Value> values;
    keys.reserve(value.entries().size());
    values.reserve(value.entries().size());
    // Example: keys x, y, x fail on the second x before any key or value has been encoded.
    QSet<QString> seen;
    for (const auto &[key, entryValue] : value.entries()) {
        if (seen.contains(key))
            return fail(u"a dictionary holds the key \"%1\" twice"_s.arg(key));
        seen.insert(key);
        // Keys are wrapped as string values and go through the same encode path as any element.
        keys.append(Value::string(key));
        values.append(entryValue);
    }
    plist::Array keyReferences;
    plist::Array valueReferences;
    // Every key reference is encoded before any value reference, so the keys' entries come first
    // in the object table.
    if (!encodeReferences(keys, depth, keyReferences) || !encodeReferences(values, depth, valueReferences))
        return false;
    object.insert(KeysKey.toString(), plist::Value::fromArray(std::move(keyReferences)));
    object.insert(ObjectsKey.toString(), plist::Value::fromArray(std::move(valueReferences)));
    return true;
}

QByteArray archiveTopLevel(const TopLevel &top, QString *errorString)
{
    const auto failed = [errorString](const QString &message) {
        if (errorString)
            *errorString = u"cannot archive: %1"_s.arg(message);
        return QByteArray();
    };
    ArchiveStream stream;
    ValueArchiver archiver(stream);
    QList<std::pair<QString, quint32>> references;
    QSet<QString> keys;
    for (const auto &[key, value] : top) {
        if (keys.contains(key))
            return failed(u"the top level holds the key \"%1\" twice"_s.arg(key));
        keys.insert(key);
        // Limits are those of default UnarchiveOptions, so that what is written here can be read
        // back with the defaults; nesting depth is checked inside encode against DefaultMaxDepth.
        if (value.treeSize() > UnarchiveOptions().maxTreeSize)
            return failed(
                u"\"%1\" expands to more than %2 values"_s.arg(key).arg(UnarchiveOptions().maxTreeSize));
        quint32 uid = 0;
        // Top-level values start at depth 1, the same depth decodeTop gives them when reading.
        if (!archiver.encode(value, 1, uid))
            return failed(archiver.error());
        references.append({key, uid});
    }
    // The unarchiver never counts UID 0 against maxObjects, so one entry is left out of the
    // comparison.
    if (stream.entryCount() - 1 > quint64(UnarchiveOptions().maxObjects))
        return failed(u"more than %1 objects"_s.arg(UnarchiveOptions().maxObjects));
    QString streamError;
    QByteArray bytes = stream.finish(references, &streamError);
    // An empty result from finish marks failure, with its reason in streamError.
    return bytes.isEmpty() ? failed(streamError) : bytes;
}

QByteArray archive(const Value &root, QString *errorString)
{
    // A single value is archived under the "root" key, which unarchive looks up when reading.
    return archiveTopLevel(TopLevel{{RootKey.toString(), root}}, errorString);
}

} // namespace vellora::keyed
