#pragma once

#include "platform/plist/bplistoutput.h"
#include "platform/plist/indextable.h"
#include "platform/plist/plistvalue.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <span>
#include <vector>

namespace vellora::keyed {

// Writes a keyed archive straight into its bplist00 bytes while the objects are encoded, with no
// tree of values in between. Every entry of "$objects" is written as soon as it is complete; its
// place in the property list's offset table is what ties it to the references of the others, so
// an object can be written after its children and the "$objects" array comes last.
//
// UIDs are handed out in the order they are asked for. Equal plain strings (up to
// MaxSharedStringLength characters) and equal numbers are stored once; equal longer strings keep
// their own UIDs but share one property-list object, as do equal reals inside objects; keys and
// class names are stored once as property-list strings. References are written four bytes wide while
// streaming; an archive small enough for narrower ones is rewritten with them at the end, so the output is
// what a writer choosing minimal widths produces, and the same for the same calls.
class ArchiveStream
{
public:
    // Longer strings (extracted document text) are rarely repeated and costly to compare, so
    // only shorter ones are shared.
    static constexpr qsizetype MaxSharedStringLength = 128;

    ArchiveStream();

    // A new UID, whose entry is to be written with writeObject() before finish().
    [[nodiscard]] quint32 reserve();
    // Entries handed out so far, "$null" included.
    [[nodiscard]] quint64 entryCount() const noexcept { return m_entries.size(); }

    // Plain entries (NSString, NSNumber, NSData), each returning its UID.
    [[nodiscard]] quint32 plainString(QStringView text);
    [[nodiscard]] quint32 plainNumber(const plist::Value &number);
    [[nodiscard]] quint32 plainData(QByteArrayView bytes);
    // The UID of the class description of a class chain, written when first asked for.
    [[nodiscard]] quint32 classUid(const QStringList &chain);

    // Property-list objects inside an entry, each returning its object index for a reference.
    [[nodiscard]] quint32 key(QStringView key);
    [[nodiscard]] quint32 uidReference(quint32 uid);
    [[nodiscard]] quint32 real(double real);
    [[nodiscard]] quint32 array(std::span<const quint32> references);
    // Any property-list value that is not a dictionary (arrays of UIDs, strings, scalars).
    [[nodiscard]] quint32 value(const plist::Value &value);

    // The entry of a reserved UID: an object dictionary of keys and values given as object
    // indexes, keys before values as the platform writes them.
    void writeObject(quint32 uid, std::span<const quint32> keys, std::span<const quint32> values);
    // The same from a dictionary whose values are UIDs, scalars, strings, data or arrays of them.
    void writeObject(quint32 uid, const plist::Dictionary &object);

    // Ends the archive with "$top" holding `top` (key, UID) in the given order. An empty array and
    // a message when an entry was reserved but never written or the archive is too large.
    [[nodiscard]] QByteArray finish(const QList<std::pair<QString, quint32>> &top, QString *errorString);

private:
    // Object indexes fixed in advance for what only finish() can write.
    enum Fixed : quint32 {
        RootObject,
        VersionKeyObject,
        ArchiverKeyObject,
        TopKeyObject,
        ObjectsKeyObject,
        VersionObject,
        ArchiverObject,
        TopObject,
        ObjectsObject,
        FixedCount
    };
    static constexpr unsigned StreamRefSize = 4;
    static constexpr quint32 Unwritten = 0;

    // Starts a new property-list object at the current output position.
    quint32 begin();
    // Dedups the plain entry just written from `start` on: an equal one gives its UID back and
    // the bytes are dropped; otherwise the new entry gets the next UID.
    quint32 uniquePlain(qsizetype start, quint64 hash);
    // A new entry for the object written from `start` on; its object index also in `objectIndex`.
    quint32 plain(qsizetype start, quint32 &objectIndex);
    quint32 plain(qsizetype start);

    plist::BinaryOutput m_out;
    // Start of every property-list object, by object index.
    std::vector<quint64> m_offsets;
    // The object index of each entry by UID, and of the UID object naming it (Unwritten: none).
    std::vector<quint32> m_entries;
    std::vector<quint32> m_uidObjects;
    QHash<QString, quint32> m_keys;
    QHash<QStringList, quint32> m_classes;
    plist::IndexTable m_plain;
    // Object indexes of long strings and of reals, which are shared in the file only.
    plist::IndexTable m_longStrings;
    plist::IndexTable m_reals;
};

} // namespace vellora::keyed
