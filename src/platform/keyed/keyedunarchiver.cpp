/*
 * Reads the platform's keyed archive back into a tree of values. unarchiveTopLevel parses the
 * binary property list, gathers facts about its root for archiveRootProblem to judge, and then
 * lets a ValueUnarchiver walk "$top" over an EntrySource that serves the "$objects" table. The
 * walker keeps one slot per table index, marking it unvisited, in progress, seen as a plain value,
 * claimed, or pointing into a cache of decoded objects; this way each shared object is decoded
 * once, cycles are caught, and objects holding application objects can be refused when met twice.
 * Class descriptions are resolved once per index and checked against the foundation table and the
 * allowed custom classes.
 */
#include "platform/keyed/keyedunarchiver.h"

#include "platform/keyed/foundationclasses.h"
#include "platform/keyed/keyedformat.h"
#include "platform/keyed/rangedata.h"
#include "platform/keyed/valueunarchiver.h"
#include "platform/plist/plistio.h"

#include <QHash>

#include <limits>
#include <vector>

using namespace Qt::StringLiterals;

namespace vellora::keyed {

namespace {

// Names a property-list type for error messages; the final return covers only a value outside the
// enumerators.
QString typeName(plist::Type type)
{
    switch (type) {
    case plist::Type::Invalid:
        return u"nothing"_s;
    case plist::Type::String:
        return u"a string"_s;
    case plist::Type::Integer:
        return u"an integer"_s;
    case plist::Type::Real:
        return u"a real"_s;
    case plist::Type::Boolean:
        return u"a boolean"_s;
    case plist::Type::Date:
        return u"a date"_s;
    case plist::Type::Data:
        return u"data"_s;
    case plist::Type::Array:
        return u"an array"_s;
    case plist::Type::Dictionary:
        return u"a dictionary"_s;
    case plist::Type::Uid:
        return u"an object reference"_s;
    }
    return u"a value"_s;
}

// A decoded object and whether an application object lies in it (itself included), which is
// what makes sharing it unacceptable to a tree-shaped model.
struct Decoded
{
    Value value;
    // Set by an application object itself and passed upward by the containers that hold it, so a
    // cached array containing one also counts as holding one.
    bool holdsCustomObject = false;
};

} // namespace

// The state of one walk over an archive; walkers reach it through ValueUnarchiver's claim, release
// and classInfo, which share the slots, cache and class table with decodeReference.
class ValueUnarchiver::Private
{
public:
    // One slot per $objects entry, every one starting Unvisited.
    Private(EntrySource &entries, const UnarchiveOptions &options)
        : m_entries(entries), m_options(options), m_slots(entries.size(), Unvisited)
    {}

    // Each top-level field is decoded with owner 0, which Place::text shows as "$top", at depth 1;
    // the first failure abandons the whole result.
    [[nodiscard]] std::optional<TopLevel> decodeTop(const plist::Dictionary &top)
    {
        TopLevel result;
        result.reserve(top.size());
        for (const auto &[key, value] : top) {
            Decoded decoded;
            if (!decodeField(value, Place{0, key}, 1, decoded))
                return std::nullopt;
            result.append({key, std::move(decoded.value)});
        }
        return result;
    }

    [[nodiscard]] const QString &error() const { return m_error; }

    // Slot states of an $objects index; any other slot value is a cache index plus one.
    static constexpr quint32 Unvisited = 0;
    // The three highest values are reserved, and archiveRootProblem refuses a table of more than
    // max minus 3 entries, so a cache index plus one never reaches them.
    static constexpr quint32 InProgress = std::numeric_limits<quint32>::max();
    static constexpr quint32 PlainSeen = InProgress - 1;
    // Taken by a walker that builds its own objects.
    static constexpr quint32 Claimed = InProgress - 2;

    // Undoes escapedKey: "$$class" becomes "$class". decodeCustomObject skips single-"$" keys
    // before calling this, so only escaped or plain keys arrive here.
    static QString unescapedKey(const QString &key)
    {
        return key.startsWith(EscapedKeyPrefix) ? key.mid(1) : key;
    }

    // A later call keeps the first message and still returns false, so callers can return its
    // result directly.
    bool fail(QString message)
    {
        if (m_error.isEmpty())
            m_error = std::move(message);
        return false;
    }

    // A value stored in an object dictionary or in "$top": a reference, or a scalar that the
    // archiver wrote in place (encodeInt:, encodeBool:, encodeBytes: and the like).
    bool decodeField(const plist::Value &value, Place place, int depth, Decoded &out)
    {
        // Only scalars the archiver writes in place are accepted; an array, dictionary or date met
        // directly in a field is refused.
        switch (value.type()) {
        case plist::Type::Uid:
            return decodeReference(value.toUid(), place, depth, out);
        case plist::Type::Integer:
        case plist::Type::Real:
        case plist::Type::Boolean:
            // Integers, reals and booleans all become numbers, with the property-list scalar kept
            // whole.
            out.value = Value::number(value);
            return true;
        case plist::Type::Data:
            out.value = Value::data(value.toData());
            return true;
        case plist::Type::String:
            out.value = Value::string(value.toString());
            return true;
        default:
            return fail(
                u"%1 holds %2, which is not supported there"_s.arg(place.text(), typeName(value.type())));
        }
    }

    // The checks every reference passes before its object is looked at.
    bool enter(quint64 uid, Place place, int depth)
    {
        // The range check comes first because the slot lookup below indexes m_slots with uid; nil
        // (0) then passes without cycle or depth checks since it has no object.
        if (uid >= m_entries.size())
            return fail(u"invalid object reference %1 in %2 ($objects holds %3)"_s.arg(uid)
                            .arg(place.text())
                            .arg(m_entries.size()));
        if (uid == 0)
            return true;
        // A slot still InProgress means the object is being decoded further up the same path.
        // Example: an array whose NS.objects lists its own UID fails here.
        if (m_slots[uid] == InProgress)
            return fail(
                u"reference cycle: object %1 is reached again from inside itself, in %2"_s.arg(uid).arg(
                    place.text()));
        // Checked on every occurrence, as the archiver does, so that whatever reads also writes.
        if (depth > m_options.maxDepth)
            return fail(u"objects are nested deeper than %1 levels, at %2"_s.arg(m_options.maxDepth)
                            .arg(place.text()));
        return true;
    }

    // isObject chooses between naming the application object's class and describing a container
    // that holds application objects.
    bool failShared(quint32 index, Place place, bool isObject, const QString &className)
    {
        const QString what = isObject ? u"object %1 (%2)"_s.arg(index).arg(className)
                                      : u"object %1, which contains application objects,"_s.arg(index);
        return fail(u"%1 is referenced more than once, again in %2"_s.arg(what, place.text()));
    }

    // For walkers that decode an object themselves rather than through decodeReference: the same
    // entry checks, sharing rule and object count apply, and the slot stays InProgress until
    // release.
    bool claim(quint64 uid, Place place, int depth)
    {
        if (!enter(uid, place, depth))
            return false;
        const auto index = static_cast<quint32>(uid);
        quint32 &slot = m_slots[index];
        if (!mayMeetAgain(index, place))
            return false;
        if (++m_count > m_options.maxObjects)
            return fail(u"the archive holds more than %1 objects"_s.arg(m_options.maxObjects));
        slot = InProgress;
        return true;
    }

    // After release the slot is Claimed when the object held application objects, so any later
    // reference fails; otherwise it returns to Unvisited and a later reference decodes it afresh.
    void release(quint32 uid, bool holdsApplicationObjects)
    {
        m_slots[uid] = holdsApplicationObjects ? Claimed : Unvisited;
    }

    // Whether the object at `index` may be reached once more from `place`: a claimed object never,
    // a decoded one that holds application objects only when sharing them is allowed.
    bool mayMeetAgain(quint32 index, Place place)
    {
        const quint32 slot = m_slots[index];
        if (slot == Claimed)
            return failClaimed(index, place);
        if (slot == Unvisited || slot == PlainSeen)
            return true;
        const Decoded &cached = m_cache.at(slot - 1);
        // Example: with allowSharedCustomObjects off, an array holding one application object that
        // two dictionaries both reference fails at the second reference, while a shared array of
        // strings comes back from the cache.
        if (cached.holdsCustomObject && !m_options.allowSharedCustomObjects)
            return failShared(index, place, cached.value.type() == Value::Type::Object,
                              cached.value.className());
        return true;
    }

    // A claimed object met again: named by its class when it is an application object.
    bool failClaimed(quint32 index, Place place)
    {
        // Looks up the object's class again only to name it in the message; when an entry or class
        // lookup fails, the message already recorded stands.
        const plist::Value *stored = m_entries.entry(index, &m_error);
        const plist::Dictionary *object = stored ? stored->dictionaryPtr() : nullptr;
        const plist::Value *reference = object ? object->value(ClassKey) : nullptr;
        const ClassInfo *info = reference ? classInfo(index, reference) : nullptr;
        if (!info)
            return false;
        // A foundation class is reported as a container holding application objects, anything else
        // by its class name.
        return failShared(index, place, !info->foundation, info->chain.constFirst());
    }

    // The main path for a reference: nil yields a Nil value, a cached object is copied out, a
    // plain entry is decoded each time it is met, and a dictionary is decoded as an object and
    // cached.
    bool decodeReference(quint64 uid, Place place, int depth, Decoded &out)
    {
        if (!enter(uid, place, depth))
            return false;
        if (uid == 0) {
            out.value = Value();
            return true;
        }
        const auto index = static_cast<quint32>(uid);
        quint32 &slot = m_slots[index];
        if (!mayMeetAgain(index, place))
            return false;
        // A cached slot holds a cache index plus one; the copy makes every reference to a shared
        // object yield an equal value.
        if (slot != Unvisited && slot != PlainSeen) {
            out = m_cache.at(slot - 1);
            return true;
        }
        const plist::Value *entry = m_entries.entry(index, &m_error);
        if (!entry)
            return false;
        const plist::Value &stored = *entry;
        // A plain entry already met was counted then, so it is decoded again without counting.
        if (slot == PlainSeen)
            return decodePlain(stored, index, out);
        // Each index is counted once, on its first visit, before it is marked PlainSeen or
        // InProgress.
        if (++m_count > m_options.maxObjects)
            return fail(u"the archive holds more than %1 objects"_s.arg(m_options.maxObjects));
        if (stored.type() != plist::Type::Dictionary) {
            slot = PlainSeen;
            return decodePlain(stored, index, out);
        }
        // Marked InProgress during decodeObject, so a reference back to this object from inside it
        // is caught by enter as a cycle.
        slot = InProgress;
        if (!decodeObject(index, *stored.dictionaryPtr(), depth, out))
            return false;
        // Sharing lets a small table describe a large tree, such as an array that lists the same
        // inner array twice at each level, so the decoded size is checked before caching.
        if (out.value.treeSize() > m_options.maxTreeSize)
            return fail(
                u"object %1 expands to more than %2 values through shared references"_s.arg(index).arg(
                    m_options.maxTreeSize));
        m_cache.append(out);
        // The cache size after appending is the new index plus one, which is what a cached slot
        // stores.
        slot = static_cast<quint32>(m_cache.size());
        return true;
    }

    // Plain entries become scalar values; any other non-dictionary entry, such as an array, is
    // refused as an object.
    bool decodePlain(const plist::Value &stored, quint32 index, Decoded &out)
    {
        switch (stored.type()) {
        case plist::Type::String:
            out.value = Value::string(stored.toString());
            return true;
        case plist::Type::Integer:
        case plist::Type::Real:
        case plist::Type::Boolean:
            out.value = Value::number(stored);
            return true;
        case plist::Type::Data:
            out.value = Value::data(stored.toData());
            return true;
        default:
            return fail(u"object %1 is stored as %2, which is not an object"_s.arg(index).arg(
                typeName(stored.type())));
        }
    }

    // Resolves the class description an object's "$class" points to and caches it by the
    // description's index, so every object of one class shares a single check.
    const ClassInfo *classInfo(quint32 owner, const plist::Value *reference)
    {
        if (!reference || reference->type() != plist::Type::Uid)
            return failed(u"\"$class\" of object %1 is missing or not an object reference"_s.arg(owner));
        const quint64 uid = reference->toUid();
        // Index 0 is "$null" and cannot describe a class.
        if (uid == 0 || uid >= m_entries.size())
            return failed(u"invalid class reference %1 in object %2"_s.arg(uid).arg(owner));
        const auto index = static_cast<quint32>(uid);
        if (const auto found = m_classes.constFind(index); found != m_classes.cend())
            return &found.value();

        const plist::Value *stored = m_entries.entry(index, &m_error);
        if (!stored)
            return nullptr;
        const plist::Dictionary *description = stored->dictionaryPtr();
        const plist::Value *name = description ? description->value(ClassNameKey) : nullptr;
        if (!name || name->type() != plist::Type::String)
            return failed(
                u"class reference %1 of object %2 does not lead to a class description"_s.arg(index).arg(
                    owner));
        ClassInfo info;
        info.chain = QStringList{name->toString()};
        // "$classes" is optional: without it the chain is just "$classname"; when present it must
        // be a nonempty array of strings starting with that same name.
        if (const plist::Value *classes = description->value(ClassesKey)) {
            const plist::Array *chain = classes->arrayPtr();
            if (!chain || chain->isEmpty())
                return failed(
                    u"\"$classes\" of class description %1 is not an array of strings"_s.arg(index));
            info.chain.clear();
            info.chain.reserve(chain->size());
            for (const plist::Value &element : *chain) {
                if (element.type() != plist::Type::String)
                    return failed(
                        u"\"$classes\" of class description %1 is not an array of strings"_s.arg(index));
                info.chain.append(element.toString());
            }
            if (info.chain.constFirst() != name->toString())
                return failed(
                    u"class description %1 names \"%2\" but its \"$classes\" start with \"%3\""_s.arg(index)
                        .arg(name->toString(), info.chain.constFirst()));
        }
        const QString &className = info.chain.constFirst();
        // Decided by the most derived name alone, e.g. "NSMutableArray" maps to a mutable array
        // whatever superclasses the chain lists.
        info.foundation = foundationClass(className);
        if (!info.foundation && !m_options.customClasses.contains(className))
            return failed(u"class \"%1\" of object %2 is not allowed"_s.arg(className).arg(owner));
        return &m_classes.insert(index, std::move(info)).value();
    }

    // Lets code that returns a ClassInfo pointer record a message and fail in one expression.
    const ClassInfo *failed(QString message)
    {
        fail(std::move(message));
        return nullptr;
    }

    bool decodeObject(quint32 index, const plist::Dictionary &object, int depth, Decoded &out)
    {
        const ClassInfo *info = classInfo(index, object.value(ClassKey));
        if (!info)
            return false;
        if (!info->foundation)
            return decodeCustomObject(index, object, info->chain, depth, out);

        // Mutability comes from the class, so NSMutableString yields a mutable string and NSString
        // an immutable one.
        const Mutability mutability = info->foundation->mutability;
        switch (info->foundation->type) {
        case Value::Type::String: {
            const plist::Value *text = object.value(StringKey);
            if (!text || text->type() != plist::Type::String)
                return fail(u"\"NS.string\" of object %1 is missing or not a string"_s.arg(index));
            out.value = Value::string(text->toString(), mutability);
            return true;
        }
        case Value::Type::Data: {
            const plist::Value *bytes = object.value(DataKey);
            if (!bytes || bytes->type() != plist::Type::Data)
                return fail(u"\"NS.data\" of object %1 is missing or not data"_s.arg(index));
            out.value = Value::data(bytes->toData(), mutability);
            return true;
        }
        case Value::Type::Date: {
            const plist::Value *time = object.value(TimeKey);
            // A real or an integer that fits in qint64 is accepted. Example: an integer NS.time of
            // 5 gives the date 5.0.
            if (time && time->type() == plist::Type::Real) {
                out.value = Value::date(time->toReal());
                return true;
            }
            if (time && time->type() == plist::Type::Integer && !time->isUnsignedAboveInt64()) {
                out.value = Value::date(static_cast<double>(time->toInteger()));
                return true;
            }
            return fail(u"\"NS.time\" of object %1 is missing or not a number"_s.arg(index));
        }
        case Value::Type::Array:
        case Value::Type::Set: {
            QList<Value> elements;
            // Passing out.holdsCustomObject lets any application object among the elements mark
            // this container.
            if (!decodeReferences(index, object, ObjectsKey, depth, elements, out.holdsCustomObject))
                return false;
            out.value = info->foundation->type == Value::Type::Array
                            ? Value::array(std::move(elements), mutability)
                            : Value::set(std::move(elements), mutability);
            return true;
        }
        case Value::Type::Dictionary:
            return decodeDictionary(index, object, mutability, depth, out);
        case Value::Type::IndexSet:
            return decodeIndexSet(index, object, mutability, out);
        case Value::Type::Null:
            out.value = Value::null();
            return true;
        case Value::Type::Nil:
        case Value::Type::Number:
        case Value::Type::Object:
            break;
        }
        return fail(u"class \"%1\" of object %2 is not supported"_s.arg(info->chain.constFirst()).arg(index));
    }

    // Every element is checked to be a UID before any is decoded, so callers can call toUid
    // without further checks; an empty array passes.
    const plist::Array *referenceArray(quint32 index, const plist::Dictionary &object, QStringView key)
    {
        const plist::Value *list = object.value(key);
        const plist::Array *references = list ? list->arrayPtr() : nullptr;
        bool valid = references != nullptr;
        for (qsizetype i = 0; valid && i < references->size(); ++i)
            valid = references->at(i).type() == plist::Type::Uid;
        if (!valid) {
            fail(
                u"\"%1\" of object %2 is missing or not an array of object references"_s.arg(key).arg(index));
            return nullptr;
        }
        return references;
    }

    bool decodeReferences(quint32 index, const plist::Dictionary &object, QStringView key, int depth,
                          QList<Value> &elements, bool &holdsCustomObject)
    {
        const plist::Array *references = referenceArray(index, object, key);
        if (!references)
            return false;
        elements.reserve(references->size());
        // All elements share one Place naming the container's key.
        const Place place{index, key};
        for (const plist::Value &reference : *references) {
            Decoded element;
            if (!decodeReference(reference.toUid(), place, depth + 1, element))
                return false;
            holdsCustomObject = holdsCustomObject || element.holdsCustomObject;
            elements.append(std::move(element.value));
        }
        return true;
    }

    bool decodeDictionary(quint32 index, const plist::Dictionary &object, Mutability mutability, int depth,
                          Decoded &out)
    {
        const plist::Array *keyReferences = referenceArray(index, object, KeysKey);
        if (!keyReferences)
            return false;
        const plist::Array *valueReferences = referenceArray(index, object, ObjectsKey);
        if (!valueReferences)
            return false;
        if (keyReferences->size() != valueReferences->size())
            return fail(
                u"\"NS.keys\" and \"NS.objects\" of object %1 differ in length (%2 and %3)"_s.arg(index)
                    .arg(keyReferences->size())
                    .arg(valueReferences->size()));
        QList<Entry> entries;
        entries.reserve(keyReferences->size());
        QSet<QString> seen;
        // Keys and values are paired by position: key i goes with value i, and each key is checked
        // before its value is decoded.
        for (qsizetype i = 0; i < keyReferences->size(); ++i) {
            Decoded key;
            if (!decodeReference(keyReferences->at(i).toUid(), Place{index, KeysKey}, depth + 1, key))
                return false;
            // Any string-typed value qualifies, whether a plain string entry or an NSString or
            // NSMutableString object.
            if (key.value.type() != Value::Type::String)
                return fail(u"key %1 of dictionary object %2 is not a string"_s.arg(i).arg(index));
            QString name = key.value.toString();
            if (seen.contains(name))
                return fail(u"dictionary object %1 holds the key \"%2\" twice"_s.arg(index).arg(name));
            seen.insert(name);
            Decoded value;
            if (!decodeReference(valueReferences->at(i).toUid(), Place{index, ObjectsKey}, depth + 1, value))
                return false;
            // Keys are strings, so only the values can carry application objects.
            out.holdsCustomObject = out.holdsCustomObject || value.holdsCustomObject;
            entries.append({std::move(name), std::move(value.value)});
        }
        out.value = Value::dictionary(std::move(entries), mutability);
        return true;
    }

    bool decodeIndexSet(quint32 index, const plist::Dictionary &object, Mutability mutability, Decoded &out)
    {
        // Absent counts and bounds read as 0, as the platform's decodeInteger does.
        const auto unsignedField = [&](QStringView key, quint64 &result) {
            const plist::Value *field = object.value(key);
            result = 0;
            if (!field)
                return true;
            // Negative integers are refused, while a value above the qint64 range, stored
            // unsigned, is accepted. Example: -1 fails; 2^63 passes.
            if (field->type() != plist::Type::Integer ||
                (field->toInteger() < 0 && !field->isUnsignedAboveInt64()))
                return fail(
                    u"\"%1\" of index set object %2 is not a non-negative integer"_s.arg(key).arg(index));
            result = field->toUnsigned();
            return true;
        };
        quint64 count = 0;
        if (!unsignedField(RangeCountKey, count))
            return false;
        QList<IndexRange> ranges;
        // Mirrors encodeIndexSet: a count of 0 gives an empty set without reading any other field.
        if (count == 1) {
            IndexRange range;
            if (!unsignedField(LocationKey, range.location) || !unsignedField(LengthKey, range.length))
                return false;
            ranges.append(range);
        } else if (count > 1) {
            const plist::Value *data = object.value(RangeDataKey);
            if (!data || data->type() != plist::Type::Data)
                return fail(u"\"NSRangeData\" of index set object %1 is missing or not data"_s.arg(index));
            // The count is passed so decodeRangeData can check that the blob holds exactly that
            // many ranges.
            std::optional<QList<IndexRange>> decoded = decodeRangeData(*data->dataPtr(), count);
            if (!decoded)
                return fail(
                    u"\"NSRangeData\" of index set object %1 does not hold %2 ranges"_s.arg(index).arg(
                        count));
            ranges = std::move(*decoded);
        }
        out.value = Value::indexSet(std::move(ranges), mutability);
        return true;
    }

    bool decodeCustomObject(quint32 index, const plist::Dictionary &object, const QStringList &chain,
                            int depth, Decoded &out)
    {
        QList<Entry> fields;
        // Reserves room for every key but "$class".
        fields.reserve(object.size() - 1);
        for (const auto &[key, value] : object) {
            // Unescaped "$" keys belong to the archiver ("$class"); user keys starting with "$"
            // were written with one more "$" in front.
            if (key.startsWith(u'$') && !key.startsWith(EscapedKeyPrefix))
                continue;
            Decoded field;
            if (!decodeField(value, Place{index, key}, depth + 1, field))
                return false;
            fields.append({unescapedKey(key), std::move(field.value)});
        }
        out.value = Value::object(chain, std::move(fields));
        // Set for the object itself; containers pass it on upward.
        out.holdsCustomObject = true;
        return true;
    }

    // Borrowed: the EntrySource must outlive the walk.
    EntrySource &m_entries;
    // A copy: walkers keep the decoder longer than the options they were given.
    const UnarchiveOptions m_options;
    // Indexed by UID, sized once to the table and never resized.
    std::vector<quint32> m_slots;
    // Decoded objects in first-visit order; a slot holding n points to entry n - 1.
    QList<Decoded> m_cache;
    // Keyed by the index of the class description, not by the object using it.
    QHash<quint32, ClassInfo> m_classes;
    // Distinct entries visited so far, compared against maxObjects.
    qsizetype m_count = 0;
    QString m_error;
};

// Owner 0 means "$top", since entry 0 is "$null" and owns no fields.
QString Place::text() const
{
    return owner == 0 ? u"\"%1\" of $top"_s.arg(key) : u"\"%1\" of object %2"_s.arg(key).arg(owner);
}

ValueUnarchiver::ValueUnarchiver(EntrySource &entries, const UnarchiveOptions &options)
    : d(std::make_unique<Private>(entries, options))
{}

ValueUnarchiver::~ValueUnarchiver() = default;

std::optional<TopLevel> ValueUnarchiver::decodeTop(const plist::Dictionary &top)
{
    return d->decodeTop(top);
}

// Drops the holdsCustomObject flag; walkers receive only the value.
bool ValueUnarchiver::decodeField(const plist::Value &value, Place place, int depth, Value &out)
{
    Decoded decoded;
    if (!d->decodeField(value, place, depth, decoded))
        return false;
    out = std::move(decoded.value);
    return true;
}

bool ValueUnarchiver::claim(quint64 uid, Place place, int depth)
{
    return d->claim(uid, place, depth);
}

void ValueUnarchiver::release(quint32 uid, bool holdsApplicationObjects)
{
    d->release(uid, holdsApplicationObjects);
}

const ClassInfo *ValueUnarchiver::classInfo(quint32 owner, const plist::Value *reference)
{
    return d->classInfo(owner, reference);
}

bool ValueUnarchiver::fail(QString message)
{
    return d->fail(std::move(message));
}

const QString &ValueUnarchiver::error() const
{
    return d->error();
}

// Checks run in order, so the message names the first problem met; an empty string means the root
// may be walked.
QString archiveRootProblem(const ArchiveRoot &root)
{
    if (!root.isDictionary)
        return u"not a keyed archive: the property list is not a dictionary"_s;
    if (root.archiver.type() != plist::Type::String)
        return u"not a keyed archive: \"$archiver\" is missing or not a string"_s;
    if (root.archiver.toString() != ArchiverName)
        return u"not a keyed archive: \"$archiver\" is \"%1\", expected \"%2\""_s.arg(
            root.archiver.toString(), ArchiverName);
    const plist::Value &version = root.version;
    if (version.type() != plist::Type::Integer)
        return u"\"$version\" of the keyed archive is missing or not an integer"_s;
    // Only the exact version is accepted; a value above the qint64 range is shown as unsigned so
    // the message prints it correctly.
    if (version.isUnsignedAboveInt64() || version.toInteger() != ArchiveVersion) {
        const QString shown = version.isUnsignedAboveInt64() ? QString::number(version.toUnsigned())
                                                             : QString::number(version.toInteger());
        return u"unsupported keyed archive version %1 (expected %2)"_s.arg(shown).arg(ArchiveVersion);
    }
    if (!root.topIsDictionary)
        return u"\"$top\" of the keyed archive is missing or not a dictionary"_s;
    if (!root.objectsIsArray)
        return u"\"$objects\" of the keyed archive is missing or not an array"_s;
    // The count is tested first because firstObject is left unset for an empty table.
    if (root.objectCount == 0 || root.firstObject.type() != plist::Type::String ||
        root.firstObject.toString() != NullMarker)
        return u"\"$objects\" of the keyed archive does not start with \"$null\""_s;
    // Slot states of the unarchiver take the three highest values.
    if (root.objectCount > std::numeric_limits<quint32>::max() - 3)
        return u"\"$objects\" of the keyed archive is too large"_s;
    return {};
}

namespace {

bool setError(QString *errorString, QString message)
{
    if (errorString)
        *errorString = std::move(message);
    return false;
}

// The entries of a property list read whole.
class TreeEntries final : public EntrySource
{
public:
    explicit TreeEntries(const plist::Array &objects) : m_objects(objects) {}
    quint32 size() const override { return quint32(m_objects.size()); }
    // entry does no range check and never reports an error; enter compares uid against size before
    // any lookup.
    const plist::Value *entry(quint32 uid, QString *) override { return &m_objects.at(uid); }

private:
    const plist::Array &m_objects;
};

} // namespace

std::optional<TopLevel> unarchiveTopLevel(QByteArrayView bytes, const UnarchiveOptions &options,
                                          QString *errorString)
{
    QString plistError;
    const std::optional<plist::Value> plist = plist::readBinary(bytes, &plistError);
    if (!plist) {
        setError(errorString, u"not a binary property list: %1"_s.arg(plistError));
        return std::nullopt;
    }
    ArchiveRoot facts;
    const plist::Dictionary *root = plist->dictionaryPtr();
    const plist::Value *top = root ? root->value(TopKey) : nullptr;
    const plist::Value *objects = root ? root->value(ObjectsTableKey) : nullptr;
    const plist::Array *table = objects ? objects->arrayPtr() : nullptr;
    facts.isDictionary = root != nullptr;
    if (root) {
        if (const plist::Value *archiver = root->value(ArchiverKey))
            facts.archiver = *archiver;
        if (const plist::Value *version = root->value(VersionKey))
            facts.version = *version;
    }
    // Only facts are gathered here; archiveRootProblem decides whether they amount to a keyed
    // archive.
    facts.topIsDictionary = top && top->dictionaryPtr();
    facts.objectsIsArray = table != nullptr;
    if (table) {
        facts.objectCount = quint64(table->size());
        if (!table->isEmpty())
            facts.firstObject = table->constFirst();
    }
    // Every root check runs before any object is touched, so TreeEntries is only built over an
    // array that starts with "$null".
    if (const QString problem = archiveRootProblem(facts); !problem.isEmpty()) {
        setError(errorString, problem);
        return std::nullopt;
    }

    TreeEntries entries(*table);
    ValueUnarchiver unarchiver(entries, options);
    // top and its dictionary are known to exist because archiveRootProblem accepted
    // topIsDictionary.
    std::optional<TopLevel> result = unarchiver.decodeTop(*top->dictionaryPtr());
    if (!result)
        setError(errorString, unarchiver.error());
    return result;
}

std::optional<Value> unarchive(QByteArrayView bytes, const UnarchiveOptions &options, QString *errorString)
{
    std::optional<TopLevel> top = unarchiveTopLevel(bytes, options, errorString);
    if (!top)
        return std::nullopt;
    // Every top-level entry has been decoded, but only the one under "root" is returned.
    for (Entry &entry : *top) {
        if (entry.first == RootKey)
            return std::move(entry.second);
    }
    setError(errorString, u"the keyed archive has no \"root\" object"_s);
    return std::nullopt;
}

} // namespace vellora::keyed
