/*
 * Reads a keyed archive in place from a binary property list's object table. open() parses the
 * frame and walks the root dictionary to collect the archiver, version, "$top" and "$objects"
 * facts for archiveRootProblem(). Only after that check passes does it build an Entries source and
 * a ValueUnarchiver over it. Later reads go through entry(), follow(), dictionaryEntry() and
 * member(), which look at one table object at a time and record failures on that shared unarchiver
 * through failPlist(). walkDictionary() claims and releases UIDs on the same unarchiver, so
 * objects walked in place and objects decoded whole share one record of what was met.
 */
#include "platform/keyed/archivereader.h"

#include "platform/keyed/keyedformat.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace vellora::keyed {

namespace {

// Gives property-list layer messages one common prefix, so errors found here and errors from the
// whole-file reader read alike.
QString plistError(const QString &message)
{
    return u"not a binary property list: Binary property list: "_s + message;
}

} // namespace

// The entries that the generic decoder asks for, built as property-list values when first asked
// for; only objects that are not walked in place get there.
class ArchiveReader::Entries final : public EntrySource
{
public:
    explicit Entries(ArchiveReader &reader) : m_reader(reader) {}

    // The length of the "$objects" array found by open(), read at each call.
    quint32 size() const override { return m_reader.entryCount(); }

    const plist::Value *entry(quint32 uid, QString *errorString) override
    {
        // A UID asked for again returns the cached value; pointers into an unordered_map stay
        // valid when later entries are inserted, so earlier results remain usable.
        if (const auto found = m_built.find(uid); found != m_built.end())
            return &found->second;
        // The "$objects" element is a reference into the object table, and it may point past the
        // table, so it is range-checked before anything is built.
        const quint64 index = m_reader.m_table.reference(m_reader.m_objects, uid);
        QString error;
        std::optional<plist::Value> value;
        if (index >= m_reader.m_table.count())
            error = u"object %1: reference %2 out of range (%3 objects)"_s.arg(m_reader.m_objects.index)
                        .arg(index)
                        .arg(m_reader.m_table.count());
        else
            value = m_reader.m_table.value(index, &error);
        if (!value) {
            // Only the first message is kept: one the caller already holds is not overwritten.
            if (errorString && errorString->isEmpty())
                *errorString = plistError(error);
            return nullptr;
        }
        return &m_built.emplace(uid, std::move(*value)).first->second;
    }

private:
    ArchiveReader &m_reader;
    std::unordered_map<quint32, plist::Value> m_built;
};

ArchiveReader::ArchiveReader(plist::BinaryObjects table) : m_table(table) {}

ArchiveReader::~ArchiveReader() = default;

std::unique_ptr<ArchiveReader> ArchiveReader::open(QByteArrayView bytes, const UnarchiveOptions &options,
                                                   QString *errorString)
{
    // Each failure path stores its message, when a string was given, and returns a null reader.
    const auto failed = [errorString](const QString &message) {
        if (errorString)
            *errorString = message;
        return nullptr;
    };
    QString error;
    std::optional<plist::BinaryObjects> table = plist::BinaryObjects::open(bytes, &error);
    if (!table)
        return failed(plistError(error));
    // The reader exists before the root walk so that "$top" and the "$objects" object can be
    // stored in it as they are found; any early return destroys it with the unique_ptr.
    std::unique_ptr<ArchiveReader> reader(new ArchiveReader(*table));
    const auto rootFailed = [&] { return failed(plistError(error)); };

    // Reference `i` of a container of the root's, checked as the whole-file reader checks it.
    const auto follow = [&](const Object &container, quint64 i, Object &out) {
        // No ValueUnarchiver exists yet, so this lambda writes errors into the local `error`
        // instead of going through failPlist().
        const quint64 index = table->reference(container, i);
        if (index >= table->count()) {
            error = u"object %1: reference %2 out of range (%3 objects)"_s.arg(container.index)
                        .arg(index)
                        .arg(table->count());
            return false;
        }
        return table->object(index, out, &error);
    };

    Object root;
    if (!table->object(table->topObject(), root, &error))
        return rootFailed();
    ArchiveRoot facts;
    // A root that is not a dictionary skips the loop, and archiveRootProblem() receives facts with
    // isDictionary false.
    facts.isDictionary = root.type == plist::Type::Dictionary;
    for (quint64 i = 0; facts.isDictionary && i < root.count; ++i) {
        Object key;
        Object value;
        // In a bplist dictionary the keys come first and the values follow: with 4 entries, key 2
        // is reference 2 and its value is reference 6.
        if (!follow(root, i, key) || !follow(root, root.count + i, value))
            return rootFailed();
        if (key.type != plist::Type::String) {
            error = u"object %1: dictionary key %2 is not a string"_s.arg(root.index).arg(key.index);
            return rootFailed();
        }
        const QString name = table->string(key);
        if (name == ArchiverKey) {
            // A value of the wrong type is recorded as an empty Value rather than failing here.
            facts.archiver = value.type == plist::Type::String
                                 ? plist::Value::fromString(table->string(value))
                                 : plist::Value();
        } else if (name == VersionKey) {
            facts.version = value.type == plist::Type::Integer ? table->scalar(value) : plist::Value();
        } else if (name == TopKey) {
            facts.topIsDictionary = value.type == plist::Type::Dictionary;
            if (facts.topIsDictionary) {
                // "$top" is built whole as a property-list value, while "$objects" is kept only as
                // a table object to be walked later.
                std::optional<plist::Value> top = table->value(value.index, &error);
                if (!top)
                    return rootFailed();
                reader->m_top = top->toDictionary();
            }
        } else if (name == ObjectsTableKey) {
            facts.objectsIsArray = value.type == plist::Type::Array;
            facts.objectCount = facts.objectsIsArray ? value.count : 0;
            // These are reset on each occurrence of the key, so a repeated "$objects" leaves only
            // the facts of its last occurrence.
            facts.firstObject = plist::Value();
            reader->m_objects = value;
            Object first;
            if (facts.objectCount > 0) {
                if (!follow(value, 0, first))
                    return rootFailed();
                // A first entry that is not a string leaves firstObject empty.
                if (first.type == plist::Type::String)
                    facts.firstObject = plist::Value::fromString(table->string(first));
            }
        }
    }
    if (const QString problem = archiveRootProblem(facts); !problem.isEmpty())
        return failed(problem);
    // Entries keeps a reference to the reader, and the unarchiver keeps one to Entries, so both
    // are made last. Because of the declaration order, m_values is destroyed before m_entries.
    reader->m_entries = std::make_unique<Entries>(*reader);
    reader->m_values = std::make_unique<ValueUnarchiver>(*reader->m_entries, options);
    return reader;
}

bool ArchiveReader::failPlist(const QString &message)
{
    // Returns fail()'s result, so callers can write `return failPlist(...)` in one step.
    return m_values->fail(plistError(message));
}

bool ArchiveReader::object(quint64 index, Object &out)
{
    QString error;
    // failPlist runs only when the table read fails, so a successful read leaves the error state
    // untouched.
    return m_table.object(index, out, &error) || failPlist(error);
}

bool ArchiveReader::follow(const Object &container, quint64 i, Object &out)
{
    const quint64 index = m_table.reference(container, i);
    if (index >= m_table.count())
        return failPlist(u"object %1: reference %2 out of range (%3 objects)"_s.arg(container.index)
                             .arg(index)
                             .arg(m_table.count()));
    return object(index, out);
}

bool ArchiveReader::entry(quint32 uid, Object &out)
{
    // A UID past "$objects" gets an archive-level message before the property-list lookup is
    // tried.
    if (uid >= entryCount())
        return m_values->fail(
            u"invalid object reference %1 ($objects holds %2)"_s.arg(uid).arg(entryCount()));
    return follow(m_objects, uid, out);
}

bool ArchiveReader::dictionaryEntry(const Object &dictionary, quint64 i, Object &key, Object &value)
{
    // Same layout as the root: the key is at reference i and its value at count + i.
    if (!follow(dictionary, i, key) || !follow(dictionary, dictionary.count + i, value))
        return false;
    if (key.type != plist::Type::String)
        return failPlist(
            u"object %1: dictionary key %2 is not a string"_s.arg(dictionary.index).arg(key.index));
    return true;
}

bool ArchiveReader::element(const Object &array, quint64 i, Object &out)
{
    return follow(array, i, out);
}

std::optional<plist::Value> ArchiveReader::value(const Object &object)
{
    // Strings and data are copied out of the table, and arrays and dictionaries are built whole
    // with everything they reference. Every other type is a scalar that the table decodes
    // directly.
    switch (object.type) {
    case plist::Type::String:
        return plist::Value::fromString(m_table.string(object));
    case plist::Type::Data:
        return plist::Value::fromData(m_table.data(object).toByteArray());
    case plist::Type::Array:
    case plist::Type::Dictionary: {
        QString error;
        std::optional<plist::Value> built = m_table.value(object.index, &error);
        // A failed build is recorded on the unarchiver and still returned as nullopt, so the
        // caller sees both.
        if (!built)
            failPlist(error);
        return built;
    }
    default:
        return m_table.scalar(object);
    }
}

const ClassInfo *ArchiveReader::classOf(quint64 uid, const Object &object, bool &failed)
{
    failed = false;
    // Our archives and the platform's put "$class" last; of repeated keys the last counts.
    for (quint64 i = object.count; i-- > 0;) {
        Object key;
        Object value;
        if (!dictionaryEntry(object, i, key, value)) {
            failed = true;
            return nullptr;
        }
        if (!m_table.stringEquals(key, QLatin1StringView("$class")))
            continue;
        const plist::Value reference =
            value.type == plist::Type::Uid ? m_table.scalar(value) : plist::Value();
        const ClassInfo *info = m_values->classInfo(quint32(uid), &reference);
        failed = info == nullptr;
        return info;
    }
    // With no "$class" key, classInfo() is still asked without a reference and its answer is
    // dropped; the lookup counts as failed either way.
    static_cast<void>(m_values->classInfo(quint32(uid), nullptr));
    failed = true;
    return nullptr;
}

bool ArchiveReader::member(const Object &object, QLatin1StringView name, Object &out)
{
    // The last of repeated keys counts, as in a dictionary read whole.
    for (quint64 i = object.count; i-- > 0;) {
        Object key;
        if (!dictionaryEntry(object, i, key, out))
            return false;
        if (m_table.stringEquals(key, name))
            return true;
    }
    return false;
}

bool ArchiveReader::walkDictionary(quint64 uid, Place place, int depth, bool &isDictionary,
                                   const EntryVisitor &visit, const bool &claimedInside)
{
    isDictionary = false;
    Object object;
    // The claim is asked for first, and if it is refused the entry is never read.
    if (!m_values->claim(uid, place, depth) || !entry(quint32(uid), object))
        return false;
    // A non-dictionary entry is passed over with isDictionary still false.
    if (object.type != plist::Type::Dictionary)
        return true;
    bool failed = false;
    const ClassInfo *info = classOf(uid, object, failed);
    if (!info)
        return false;
    // Only classes whose foundation form is a Dictionary are walked. Any other class returns true
    // with isDictionary false, and its claim is not released here.
    if (!info->foundation || info->foundation->type != Value::Type::Dictionary)
        return true;
    isDictionary = true;

    const auto references = [&](QLatin1StringView key, Object &list) {
        if (member(object, key, list) && list.type == plist::Type::Array)
            return true;
        // An empty error means the key was simply absent or of the wrong type. A read failure
        // keeps its own earlier message instead of this one.
        return m_values->error().isEmpty() &&
               m_values->fail(
                   u"\"%1\" of object %2 is missing or not an array of object references"_s.arg(key).arg(
                       uid));
    };
    Object keys;
    Object values;
    if (!references(QLatin1StringView("NS.keys"), keys) ||
        !references(QLatin1StringView("NS.objects"), values))
        return false;
    if (keys.count != values.count)
        return m_values->fail(
            u"\"NS.keys\" and \"NS.objects\" of object %1 differ in length (%2 and %3)"_s.arg(uid)
                .arg(keys.count)
                .arg(values.count));
    // Duplicates are caught after decoding, so two distinct key objects with equal text still
    // count as the same key.
    QSet<QString> seen;
    for (quint64 i = 0; i < keys.count; ++i) {
        Object keyReference;
        Object valueReference;
        if (!element(keys, i, keyReference) || !element(values, i, valueReference))
            return false;
        for (const auto &[reference, name] :
             {std::pair{&keyReference, KeysKey}, std::pair{&valueReference, ObjectsKey}}) {
            // Both references must be UIDs; the message names the list, keys or objects, that the
            // bad one came from.
            if (reference->type != plist::Type::Uid)
                return m_values->fail(
                    u"\"%1\" of object %2 is missing or not an array of object references"_s.arg(name).arg(
                        uid));
        }
        Value key;
        // The key is decoded through the unarchiver one level deeper, with a place naming this
        // object's keys list, so claims and depth limits apply to it.
        if (!m_values->decodeField(m_table.scalar(keyReference), Place{quint32(uid), KeysKey}, depth + 1,
                                   key))
            return false;
        if (key.type() != Value::Type::String)
            return m_values->fail(u"key %1 of dictionary object %2 is not a string"_s.arg(i).arg(uid));
        const QString name = key.toString();
        if (seen.contains(name))
            return m_values->fail(u"dictionary object %1 holds the key \"%2\" twice"_s.arg(uid).arg(name));
        seen.insert(name);
        // The value goes to the visitor as its raw UID scalar, undecoded; the visitor decides how
        // to read it.
        if (!visit(name, m_table.scalar(valueReference), Place{quint32(uid), ObjectsKey}))
            return false;
    }
    // claimedInside is read only now, after the last visit, so the visitor's final setting counts.
    // Every early return above leaves the claim held.
    m_values->release(quint32(uid), claimedInside);
    return true;
}

} // namespace vellora::keyed
