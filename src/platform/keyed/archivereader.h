#pragma once

#include "platform/keyed/valueunarchiver.h"
#include "platform/plist/bplistobjects.h"

#include <QByteArrayView>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

namespace vellora::keyed {

// A keyed archive read in place: the property list's object table is looked at one object at a
// time, so reading builds nothing but what its caller builds from it. Opening checks the frame
// and the root dictionary as the unarchiver does; each entry of "$objects" is checked when it is
// reached. Errors of the property-list layer are worded as the unarchiver words them.
class ArchiveReader
{
public:
    using Object = plist::BinaryObjects::Object;

    // nullptr and a message when the bytes are not a keyed archive. The bytes must outlive the
    // reader.
    [[nodiscard]] static std::unique_ptr<ArchiveReader>
    open(QByteArrayView bytes, const UnarchiveOptions &options, QString *errorString);
    ~ArchiveReader();

    [[nodiscard]] const plist::BinaryObjects &table() const { return m_table; }
    [[nodiscard]] const plist::Dictionary &top() const { return m_top; }
    [[nodiscard]] quint32 entryCount() const { return quint32(m_objects.count); }
    // Decodes Values from the same archive, sharing the walker's claims.
    [[nodiscard]] ValueUnarchiver &values() { return *m_values; }

    // The entry of a UID. On failure (also for a UID beyond "$objects") the message is in
    // values().error().
    [[nodiscard]] bool entry(quint32 uid, Object &out);
    // Entry `i` of a dictionary object: its key (checked to be a string) and its value.
    [[nodiscard]] bool dictionaryEntry(const Object &dictionary, quint64 i, Object &key, Object &value);
    // Element `i` of an array object.
    [[nodiscard]] bool element(const Object &array, quint64 i, Object &out);
    // A value found in an object dictionary as a property-list value, for values().decodeField().
    [[nodiscard]] std::optional<plist::Value> value(const Object &object);

    // The class an object dictionary's "$class" names, checked against the allow-list; nullptr
    // with `failed` set when the reference is missing or bad.
    [[nodiscard]] const ClassInfo *classOf(quint64 uid, const Object &object, bool &failed);
    // The value under a key of a dictionary object, if there (the last one of a repeated key).
    [[nodiscard]] bool member(const Object &object, QLatin1StringView name, Object &out);

    using EntryVisitor = std::function<bool(const QString &key, const plist::Value &value, Place place)>;
    // Walks the NSDictionary or NSMutableDictionary of a UID met at `place`: claims it, checks its
    // key and value lists and its keys as the unarchiver does, and hands every key with its
    // value's reference to `visit`, which answers false to stop at a failure. An object of
    // another kind is passed over (true, with `isDictionary` false). `claimedInside`, set by the
    // visitor, says whether it took application objects from the dictionary, which then may
    // not be met again.
    [[nodiscard]] bool walkDictionary(quint64 uid, Place place, int depth, bool &isDictionary,
                                      const EntryVisitor &visit, const bool &claimedInside);

    // Records a failure of the property-list layer; always false.
    bool failPlist(const QString &message);

private:
    class Entries;

    explicit ArchiveReader(plist::BinaryObjects table);
    [[nodiscard]] bool object(quint64 index, Object &out);
    [[nodiscard]] bool follow(const Object &container, quint64 i, Object &out);

    plist::BinaryObjects m_table;
    Object m_objects;
    plist::Dictionary m_top;
    std::unique_ptr<Entries> m_entries;
    std::unique_ptr<ValueUnarchiver> m_values;
};

} // namespace vellora::keyed
