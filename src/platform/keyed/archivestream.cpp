/*
 * Builds the bplist00 bytes of a keyed archive as it goes. Each helper writes one property-list
 * object into m_out and records its start in m_offsets, so an object's index is its position
 * there. A UID is a position in m_entries, which holds the object index of that UID's entry.
 * reserve() hands out a UID first and writeObject() fills it later, and finish() refuses if any
 * reserved UID stays Unwritten. The first FixedCount object indexes are held back for the root,
 * "$top", the root keys and "$objects", which only finish() writes, before it narrows references
 * when the object count allows.
 */
#include "platform/keyed/archivestream.h"

#include "platform/keyed/keyedformat.h"
#include "platform/plist/bplistformat.h"
#include "platform/plist/bplistobjects.h"

#include <QVarLengthArray>

#include <bit>
#include <cstring>
#include <limits>

using namespace Qt::StringLiterals;

namespace vellora::keyed {

namespace {

// Rewrites our own stream's output with references `refSize` bytes wide, keeping every object at
// its index.
QByteArray withNarrowReferences(const QByteArray &bytes, unsigned refSize)
{
    // Reparses output this class just produced; the asserts rely on that output being well formed.
    const std::optional<plist::BinaryObjects> table = plist::BinaryObjects::open(bytes, nullptr);
    Q_ASSERT(table);
    plist::BinaryOutput out;
    std::vector<quint64> offsets(table->count());
    QVarLengthArray<quint32, 64> refs;
    for (quint64 i = 0; i < table->count(); ++i) {
        plist::BinaryObjects::Object object;
        const bool read = table->object(i, object, nullptr);
        Q_ASSERT(read);
        // Offsets shift as references shrink, but object indexes stay the same, so the references
        // copied below remain correct.
        offsets[i] = quint64(out.size());
        if (object.type == plist::Type::Array || object.type == plist::Type::Dictionary) {
            // A dictionary holds count key references followed by count value references: 3
            // entries means 6 references.
            const quint64 count = object.type == plist::Type::Array ? object.count : 2 * object.count;
            // Keeps the type nibble of the old marker and writes the count again.
            out.writeMarker(uchar(object.marker & 0xF0), object.count);
            refs.resize(qsizetype(count));
            for (quint64 r = 0; r < count; ++r)
                refs[qsizetype(r)] = quint32(table->reference(object, r));
            out.writeRefs(refs.constData(), size_t(count), refSize);
            continue;
        }
        // Objects without references are copied byte for byte, from the marker up to the end of
        // their payload.
        const quint64 length = object.payload + table->payloadSize(object) - object.offset;
        std::memcpy(out.take(qsizetype(length)), bytes.constData() + object.offset, size_t(length));
    }
    return out.finish(offsets, refSize, table->topObject());
}

} // namespace

// Object indexes 0 to FixedCount-1 get placeholder offsets that finish() overwrites. "$null" is
// written first as UID 0, so its entry becomes object FixedCount.
ArchiveStream::ArchiveStream() : m_offsets(FixedCount, 0)
{
    const quint32 null = begin();
    m_out.writeString(NullMarker);
    m_entries.push_back(null);
    m_uidObjects.push_back(Unwritten);
}

quint32 ArchiveStream::begin()
{
    m_offsets.push_back(quint64(m_out.size()));
    return quint32(m_offsets.size() - 1);
}

quint32 ArchiveStream::reserve()
{
    // Unwritten is 0, which no entry can hold as an object index, because index 0 is the root.
    m_entries.push_back(Unwritten);
    m_uidObjects.push_back(Unwritten);
    return quint32(m_entries.size() - 1);
}

quint32 ArchiveStream::plain(qsizetype start, quint32 &objectIndex)
{
    const quint32 uid = reserve();
    m_offsets.push_back(quint64(start));
    // Both the entry slot and objectIndex receive the new index. plainString passes a table slot
    // here, so the long-string table records the object in the same step.
    objectIndex = m_entries[uid] = quint32(m_offsets.size() - 1);
    return uid;
}

quint32 ArchiveStream::plain(qsizetype start)
{
    quint32 objectIndex = 0;
    return plain(start, objectIndex);
}

quint32 ArchiveStream::uniquePlain(qsizetype start, quint64 hash)
{
    const qsizetype length = m_out.size() - start;
    const uchar *written = m_out.at(start);
    // Encodings start with marker and length, so a stored entry whose first `length` bytes are
    // these is this very value; it lies before `start`, so the comparison stays in the output.
    quint32 &slot = m_plain.slot(hash, [&](quint32 uid) {
        return std::memcmp(m_out.at(qsizetype(m_offsets[m_entries[uid]])), written, size_t(length)) == 0;
    });
    if (slot != plist::IndexTable::None) {
        // Drops the duplicate bytes. No object index was taken for them, because only plain()
        // pushes an offset.
        m_out.truncate(start);
        return slot;
    }
    const quint32 uid = plain(start);
    // `slot` refers into m_plain, which plain() does not touch, so storing the UID here records it
    // for later lookups.
    slot = uid;
    return uid;
}

quint32 ArchiveStream::plainString(QStringView text)
{
    const qsizetype start = m_out.size();
    m_out.writeString(text);
    const quint64 hash = qHash(QByteArrayView(m_out.at(start), m_out.size() - start));
    // A 128-character text is shared with its UID; a 129-character one takes the long-string path
    // below.
    if (text.size() <= MaxSharedStringLength)
        return uniquePlain(start, hash);
    // A long string keeps an entry of its own, but equal texts share their bytes in the file.
    const qsizetype length = m_out.size() - start;
    quint32 &slot = m_longStrings.slot(hash, [&](quint32 index) {
        return std::memcmp(m_out.at(qsizetype(m_offsets[index])), m_out.at(start), size_t(length)) == 0;
    });
    if (slot == plist::IndexTable::None)
        return plain(start, slot);
    m_out.truncate(start);
    // Repeat: the bytes are dropped and a fresh UID points at the earlier object, so two UIDs
    // share one object.
    const quint32 uid = reserve();
    m_entries[uid] = slot;
    return uid;
}

quint32 ArchiveStream::plainNumber(const plist::Value &number)
{
    const qsizetype start = m_out.size();
    m_out.writeScalar(number);
    return uniquePlain(start, qHash(QByteArrayView(m_out.at(start), m_out.size() - start)));
}

quint32 ArchiveStream::plainData(QByteArrayView bytes)
{
    const qsizetype start = m_out.size();
    m_out.writeData(bytes);
    // Data is never deduplicated; each call makes a new entry.
    return plain(start);
}

quint32 ArchiveStream::classUid(const QStringList &chain)
{
    if (const auto found = m_classes.constFind(chain); found != m_classes.cend())
        return found.value();
    // The UID is taken before the name strings are written. Those strings are property-list
    // objects, not entries, so no other UID is handed out in between.
    const quint32 uid = reserve();
    QVarLengthArray<quint32, 8> names;
    for (const QString &name : chain)
        names.append(key(name));
    // The class name is the chain's first element, and the class list holds every name in chain
    // order.
    const quint32 keys[] = {key(ClassNameKey), key(ClassesKey)};
    const quint32 values[] = {key(chain.constFirst()), array(names)};
    writeObject(uid, keys, values);
    m_classes.insert(chain, uid);
    return uid;
}

quint32 ArchiveStream::key(QStringView key)
{
    // Each distinct text is written once, and later calls return the same object index.
    const auto found = m_keys.constFind(key.toString());
    if (found != m_keys.cend())
        return found.value();
    const quint32 index = begin();
    m_out.writeString(key);
    m_keys.insert(key.toString(), index);
    return index;
}

quint32 ArchiveStream::uidReference(quint32 uid)
{
    // One UID object per UID, written when it is first referenced, so every reference to that UID
    // shares it.
    quint32 &index = m_uidObjects[uid];
    if (index == Unwritten) {
        index = begin();
        m_out.writeUid(uid);
    }
    return index;
}

quint32 ArchiveStream::real(double real)
{
    const qsizetype start = m_out.size();
    m_out.writeReal(real);
    // The dates of one object are mostly the same moment; equal reals share their object.
    quint32 &slot = m_reals.slot(std::bit_cast<quint64>(real), [&](quint32 index) {
        return std::memcmp(m_out.at(qsizetype(m_offsets[index])), m_out.at(start), 1 + sizeof(double)) == 0;
    });
    if (slot != plist::IndexTable::None) {
        m_out.truncate(start);
        return slot;
    }
    // The offset is pushed only after deduplication, so a dropped duplicate never takes an object
    // index.
    m_offsets.push_back(quint64(start));
    slot = quint32(m_offsets.size() - 1);
    return slot;
}

quint32 ArchiveStream::array(std::span<const quint32> references)
{
    const quint32 index = begin();
    m_out.writeMarker(plist::bplist::Array, references.size());
    m_out.writeRefs(references.data(), references.size(), StreamRefSize);
    return index;
}

quint32 ArchiveStream::value(const plist::Value &value)
{
    switch (value.type()) {
    case plist::Type::Uid:
        return uidReference(quint32(value.toUid()));
    case plist::Type::Array: {
        QVarLengthArray<quint32, 16> elements;
        // Children are written first because the container needs their object indexes. The
        // container's begin() comes after them, so its index follows theirs.
        for (const plist::Value &element : *value.arrayPtr())
            elements.append(this->value(element));
        return array(elements);
    }
    case plist::Type::Dictionary: {
        QVarLengthArray<quint32, 16> keys;
        QVarLengthArray<quint32, 16> values;
        for (const auto &[name, entry] : *value.dictionaryPtr()) {
            keys.append(key(name));
            values.append(this->value(entry));
        }
        const quint32 index = begin();
        m_out.writeMarker(plist::bplist::Dictionary, quint64(keys.size()));
        m_out.writeRefs(keys.constData(), size_t(keys.size()), StreamRefSize);
        m_out.writeRefs(values.constData(), size_t(values.size()), StreamRefSize);
        return index;
    }
    case plist::Type::String: {
        const quint32 index = begin();
        m_out.writeString(*value.stringPtr());
        return index;
    }
    case plist::Type::Data: {
        const quint32 index = begin();
        m_out.writeData(*value.dataPtr());
        return index;
    }
    default: {
        const quint32 index = begin();
        m_out.writeScalar(value);
        return index;
    }
    }
}

void ArchiveStream::writeObject(quint32 uid, std::span<const quint32> keys, std::span<const quint32> values)
{
    Q_ASSERT(keys.size() == values.size());
    const quint32 index = begin();
    m_out.writeMarker(plist::bplist::Dictionary, keys.size());
    m_out.writeRefs(keys.data(), keys.size(), StreamRefSize);
    m_out.writeRefs(values.data(), values.size(), StreamRefSize);
    // `uid` must come from reserve(); this replaces its Unwritten mark.
    m_entries[uid] = index;
}

void ArchiveStream::writeObject(quint32 uid, const plist::Dictionary &object)
{
    QVarLengthArray<quint32, 32> keys;
    QVarLengthArray<quint32, 32> values;
    for (const auto &[name, entry] : object) {
        keys.append(key(name));
        values.append(value(entry));
    }
    writeObject(uid, keys, values);
}

QByteArray ArchiveStream::finish(const QList<std::pair<QString, quint32>> &top, QString *errorString)
{
    // UID 0 always passes this check, since "$null" was given index FixedCount in the constructor.
    for (quint32 uid = 0; uid < m_entries.size(); ++uid) {
        if (m_entries[uid] == Unwritten) {
            if (errorString)
                *errorString = u"object %1 was never written"_s.arg(uid);
            return {};
        }
    }

    QVarLengthArray<quint32, 4> topKeys;
    QVarLengthArray<quint32, 4> topValues;
    for (const auto &[name, uid] : top) {
        topKeys.append(key(name));
        topValues.append(uidReference(uid));
    }
    // References are four bytes wide while streaming.
    if (m_offsets.size() > std::numeric_limits<quint32>::max()) {
        if (errorString)
            *errorString = u"more than %1 property-list objects"_s.arg(std::numeric_limits<quint32>::max());
        return {};
    }

    // Replaces a placeholder offset from the constructor with the real position.
    const auto place = [this](Fixed object) { m_offsets[object] = quint64(m_out.size()); };
    place(TopObject);
    m_out.writeMarker(plist::bplist::Dictionary, quint64(topKeys.size()));
    m_out.writeRefs(topKeys.constData(), size_t(topKeys.size()), StreamRefSize);
    m_out.writeRefs(topValues.constData(), size_t(topValues.size()), StreamRefSize);
    place(VersionKeyObject);
    m_out.writeString(VersionKey);
    place(ArchiverKeyObject);
    m_out.writeString(ArchiverKey);
    place(TopKeyObject);
    m_out.writeString(TopKey);
    place(ObjectsKeyObject);
    m_out.writeString(ObjectsTableKey);
    place(VersionObject);
    m_out.writeScalar(plist::Value::fromInteger(ArchiveVersion));
    place(ArchiverObject);
    m_out.writeString(ArchiverName);
    place(ObjectsObject);
    m_out.writeMarker(plist::bplist::Array, m_entries.size());
    // m_entries is itself the "$objects" array: the object index of each UID's entry, in UID
    // order.
    m_out.writeRefs(m_entries.data(), m_entries.size(), StreamRefSize);
    // The platform's order of the root keys.
    place(RootObject);
    const quint32 rootKeys[] = {VersionKeyObject, ArchiverKeyObject, TopKeyObject, ObjectsKeyObject};
    const quint32 rootValues[] = {VersionObject, ArchiverObject, TopObject, ObjectsObject};
    m_out.writeMarker(plist::bplist::Dictionary, 4);
    m_out.writeRefs(rootKeys, 4, StreamRefSize);
    m_out.writeRefs(rootValues, 4, StreamRefSize);

    const unsigned refSize = plist::bytesNeeded(m_offsets.size());
    QByteArray bytes = m_out.finish(m_offsets, StreamRefSize, RootObject);
    // When fewer than four bytes suffice for the object count, the whole output is rewritten at
    // that width; otherwise the streamed bytes are returned as they are.
    return refSize < StreamRefSize ? withNarrowReferences(bytes, refSize) : bytes;
}

} // namespace vellora::keyed
