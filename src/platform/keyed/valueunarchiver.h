#pragma once

#include "platform/keyed/foundationclasses.h"
#include "platform/keyed/keyedunarchiver.h"
#include "platform/plist/plistvalue.h"

#include <QStringList>
#include <QStringView>

#include <memory>

namespace vellora::keyed {

// Where a reference was found, for error messages: a key of "$top" (owner 0, which is never an
// object since $objects[0] is "$null") or a key of object `owner`.
struct Place
{
    quint32 owner;
    QStringView key;

    [[nodiscard]] QString text() const;
};

// The entries of "$objects" as property-list values, by UID.
class EntrySource
{
public:
    virtual ~EntrySource() = default;
    [[nodiscard]] virtual quint32 size() const = 0;
    // The entry of a UID below size(); nullptr and a message when it cannot be read. The value
    // stays where it is while the source lives.
    [[nodiscard]] virtual const plist::Value *entry(quint32 uid, QString *errorString) = 0;
};

// What the root dictionary of a property list says about it being a keyed archive.
struct ArchiveRoot
{
    bool isDictionary = false;
    plist::Value archiver;
    plist::Value version;
    bool topIsDictionary = false;
    bool objectsIsArray = false;
    quint64 objectCount = 0;
    plist::Value firstObject;
};

// Why the root does not make a keyed archive we read, or an empty text when it does.
[[nodiscard]] QString archiveRootProblem(const ArchiveRoot &root);

struct ClassInfo
{
    QStringList chain;
    const FoundationClass *foundation = nullptr;
};

// Decodes objects of a keyed archive into Values, with every check of the unarchiver: UID
// ranges, expected types, the class allow-list, cycles, depth and counts, and application
// objects reached twice. A walker that builds its own objects from the same archive claims each
// object it takes through the same state, so that sharing and cycles are caught across both.
class ValueUnarchiver
{
public:
    ValueUnarchiver(EntrySource &entries, const UnarchiveOptions &options);
    ~ValueUnarchiver();

    // The objects under the keys of "$top".
    [[nodiscard]] std::optional<TopLevel> decodeTop(const plist::Dictionary &top);
    // A value stored in an object dictionary: a reference or a scalar written in place.
    [[nodiscard]] bool decodeField(const plist::Value &value, Place place, int depth, Value &out);

    // Takes the object `uid` (not 0) met at `place`, `depth` levels down, for a walker: refused
    // when out of range, on the current path (a cycle), taken or decoded before where the model
    // forbids sharing, too deep or one object too many.
    [[nodiscard]] bool claim(quint64 uid, Place place, int depth);
    // The claimed object is complete. One that holds application objects may not be met again;
    // any other is free to be decoded again where it is shared.
    void release(quint32 uid, bool holdsApplicationObjects);
    // The class an object's "$class" reference names, checked against the allow-list.
    [[nodiscard]] const ClassInfo *classInfo(quint32 owner, const plist::Value *reference);

    // Records the first failure; always false.
    bool fail(QString message);
    [[nodiscard]] const QString &error() const;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace vellora::keyed
