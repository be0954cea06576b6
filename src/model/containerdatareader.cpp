#include "model/containerdata.h"

#include "model/modelarchiving.h"
#include "model/velloracontainer.h"
#include "model/velloradocument.h"
#include "model/velloragroup.h"
#include "model/velloralogobject.h"
#include "model/vellorapreferences.h"
#include "platform/keyed/archivereader.h"
#include "platform/keyed/keyedformat.h"
#include "values/date.h"

#include <QHash>
#include <QSet>

#include <unordered_map>
#include <vector>

using namespace Qt::StringLiterals;
using vellora::keyed::ArchiveReader;
using vellora::keyed::ClassInfo;
using vellora::keyed::Mutability;
using vellora::keyed::Place;
using vellora::keyed::Value;
namespace plist = vellora::plist;

namespace {

using Object = ArchiveReader::Object;

// What a key object of an archived object stands for, besides a field index.
constexpr qsizetype NotSeenKey = -1;
constexpr qsizetype ArchiverKey = -2; // "$class" and other keys of the archiver's

// Dates, lists and dictionaries as archived have two or three keys.
constexpr quint64 MaxInPlaceKeys = 4;
constexpr quint64 AnyKeys = ~quint64(0);

// Walks the archive from "$top" down through the container, its groups, records and log entries,
// building the model objects as it goes. Records, log entries, groups and the lists holding them
// are claimed through the reader's decoder, so a cycle or a second reference to any of them is
// refused as the unarchiver refuses it. Values of the common shapes (plain strings and numbers,
// dates, lists of plain strings, empty dictionaries) are read in place; anything else goes through
// the decoder and the same conversion as restoreContainer().
class ContainerReader
{
public:
    ContainerReader(ArchiveReader &reader, quint64 maxValues)
        : m_reader(reader), m_values(reader.values()), m_maxValues(maxValues)
    {}

    std::shared_ptr<VelloraContainer> read()
    {
        const plist::Value *root = m_reader.top().value(vellora::keyed::RootKey);
        if (!root) {
            m_values.fail(u"the keyed archive has no \"root\" object"_s);
            return nullptr;
        }
        std::shared_ptr<VelloraContainer> container;
        if (root->type() == plist::Type::Uid && root->toUid() != 0 && !readContents(root->toUid(), container))
            return nullptr;
        // The other top-level objects are checked as the unarchiver checks them.
        for (const auto &[key, value] : m_reader.top()) {
            Value ignored;
            if (key != vellora::keyed::RootKey && !m_values.decodeField(value, Place{0, key}, 1, ignored))
                return nullptr;
        }
        if (!container)
            m_values.fail(u"the archive contents hold no container"_s);
        return container;
    }

private:
    // What is known of one class's table while reading: which key object names which field, and
    // the value last read into each field, which the next object shares when it is the same.
    struct TableState
    {
        QHash<quint64, qsizetype> fields;
        std::vector<std::pair<quint64, QVariant>> last;
    };

    static QString fieldHolds(QStringView key, QLatin1StringView className, const QString &what)
    {
        return u"field \u201c%1\u201d of %2 holds %3"_s.arg(key, className, what);
    }

    // The $objects entry of a UID met in `place`, when it is in range.
    bool entry(quint64 uid, Object &out)
    {
        return uid != 0 && uid < m_reader.entryCount() && m_reader.entry(quint32(uid), out);
    }

    // A foundation object of one of the given types, read in place, or nullptr. Values shared by
    // many objects are read in place once per reference, so only small objects are: any other
    // goes through the decoder, which reads each object once.
    const ClassInfo *foundationObject(quint64 uid, Object &object, std::initializer_list<Value::Type> types,
                                      quint64 maxKeys = MaxInPlaceKeys)
    {
        if (!entry(uid, object) || object.type != plist::Type::Dictionary || object.count > maxKeys)
            return nullptr;
        bool failed = false;
        const ClassInfo *info = m_reader.classOf(uid, object, failed);
        if (!info || !info->foundation)
            return nullptr;
        for (const Value::Type type : types) {
            if (info->foundation->type == type)
                return info;
        }
        return nullptr;
    }

    // The string entry a reference names, read in place.
    bool plainString(const Object &reference, QVariant &field)
    {
        Object text;
        const quint64 uid = reference.type == plist::Type::Uid ? m_reader.table().uid(reference) : 0;
        if (!entry(uid, text) || text.type != plist::Type::String)
            return false;
        field = m_reader.table().string(text);
        return chargeRepeat(uid, field);
    }

    bool inPlace(FieldKind kind, const Object &stored, QVariant &field)
    {
        const plist::BinaryObjects &table = m_reader.table();
        if (stored.type != plist::Type::Uid)
            return false;
        const quint64 uid = table.uid(stored);
        Object object;
        switch (kind) {
        case FieldKind::Text:
            return plainString(stored, field);
        case FieldKind::Number: {
            if (!entry(uid, object))
                return false;
            const plist::Value number = table.scalar(object);
            switch (object.type) {
            case plist::Type::Integer:
            case plist::Type::Real:
            case plist::Type::Boolean:
                return restoredFieldValue(kind, Value::number(number), field);
            default:
                return false;
            }
        }
        case FieldKind::Date: {
            Object time;
            if (!foundationObject(uid, object, {Value::Type::Date}) ||
                !m_reader.member(object, QLatin1StringView("NS.time"), time) ||
                time.type != plist::Type::Real)
                return false;
            field = QVariant::fromValue(Date(table.scalar(time).toReal()));
            return true;
        }
        case FieldKind::Dictionary: {
            const ClassInfo *info = foundationObject(uid, object, {Value::Type::Dictionary});
            Object keys;
            Object objects;
            if (!info || !m_reader.member(object, QLatin1StringView("NS.keys"), keys) ||
                !m_reader.member(object, QLatin1StringView("NS.objects"), objects) ||
                keys.type != plist::Type::Array || objects.type != plist::Type::Array || keys.count != 0 ||
                objects.count != 0)
                return false;
            // Empty dictionaries are by far the most common; all of them share one value.
            QVariant &empty =
                m_emptyDictionaries[info->foundation->mutability == Mutability::Mutable ? 1 : 0];
            if (!empty.isValid())
                empty = QVariant::fromValue(Value::dictionary({}, info->foundation->mutability));
            field = empty;
            return true;
        }
        case FieldKind::TextList: {
            Object elements;
            if (!foundationObject(uid, object, {Value::Type::Array}) ||
                !m_reader.member(object, QLatin1StringView("NS.objects"), elements) ||
                elements.type != plist::Type::Array)
                return false;
            QStringList texts;
            texts.reserve(qsizetype(elements.count));
            for (quint64 i = 0; i < elements.count; ++i) {
                Object element;
                QVariant text;
                if (!m_reader.element(elements, i, element) || !plainString(element, text))
                    return false;
                texts.append(text.toString());
            }
            field = texts;
            return true;
        }
        case FieldKind::Groups:
        case FieldKind::Documents:
        case FieldKind::Logs:
            break;
        }
        return false;
    }

    // A field whose value is not read in place: decoded as the unarchiver decodes it, then
    // converted as restoreContainer() converts it.
    template <typename T>
    bool decoded(FieldKind kind, const Object &stored, Place place, int depth, QVariant &field, bool &absent)
    {
        const std::optional<plist::Value> value = m_reader.value(stored);
        Value decodedValue;
        if (!value || !m_values.decodeField(*value, place, depth, decodedValue))
            return false;
        absent = decodedValue.isNil();
        if (absent)
            return true;
        if (!restoredFieldValue(kind, decodedValue, field))
            return m_values.fail(fieldHolds(place.key, T::archivedClassName, describeArchived(decodedValue)));
        return expand(decodedValue.treeSize() - 1) &&
               (stored.type != plist::Type::Uid || chargeRepeat(m_reader.table().uid(stored), field));
    }

    template <typename Element>
    bool objectList(const Object &stored, Place place, QLatin1StringView className, int depth,
                    QVariant &field, bool &absent)
    {
        const quint64 uid = stored.type == plist::Type::Uid ? m_reader.table().uid(stored) : 0;
        if (stored.type != plist::Type::Uid || uid == 0) {
            const std::optional<plist::Value> value = m_reader.value(stored);
            Value decodedValue;
            if (!value || !m_values.decodeField(*value, place, depth, decodedValue))
                return false;
            absent = decodedValue.isNil();
            return absent || m_values.fail(fieldHolds(place.key, className, describeArchived(decodedValue)));
        }
        if (!m_values.claim(uid, place, depth))
            return false;
        Object list;
        Object elements;
        if (!m_reader.entry(quint32(uid), list))
            return false;
        if (!foundationObject(uid, list, {Value::Type::Array}, AnyKeys) ||
            !m_reader.member(list, QLatin1StringView("NS.objects"), elements) ||
            elements.type != plist::Type::Array) {
            if (!m_values.error().isEmpty())
                return false;
            return m_values.fail(fieldHolds(place.key, className, describeEntry(uid, list)));
        }
        QList<std::shared_ptr<Element>> objects;
        objects.reserve(qsizetype(elements.count));
        for (quint64 i = 0; i < elements.count; ++i) {
            Object element;
            if (!m_reader.element(elements, i, element))
                return false;
            const quint64 elementUid = element.type == plist::Type::Uid ? m_reader.table().uid(element) : 0;
            if (element.type != plist::Type::Uid)
                return m_values.fail(
                    u"\"NS.objects\" of object %1 is missing or not an array of object references"_s.arg(
                        uid));
            std::shared_ptr<Element> object =
                restore<Element>(elementUid, Place{quint32(uid), vellora::keyed::ObjectsKey}, depth + 1);
            if (!object)
                return false;
            objects.append(std::move(object));
        }
        m_values.release(quint32(uid), !objects.isEmpty());
        field = QVariant::fromValue(objects);
        return true;
    }

    // What a field value costs beyond being one value: its texts, a value for every four
    // characters, since each object keeps its texts in a copy of its own.
    static quint64 textWeight(const QVariant &value)
    {
        const auto weight = [](const QString &text) { return quint64(text.size()) / 4; };
        if (value.metaType() == QMetaType::fromType<QString>())
            return weight(value.toString());
        quint64 total = 0;
        if (value.metaType() == QMetaType::fromType<QStringList>()) {
            for (const QString &text : value.toStringList())
                total += 1 + weight(text);
        }
        return total;
    }

    // Texts are charged when an entry is read again: an archive whose records share one long
    // text would otherwise make every record hold a copy of it, while texts read once are what
    // the file itself holds.
    bool chargeRepeat(quint64 uid, const QVariant &value)
    {
        if (m_seen.empty())
            m_seen.resize(m_reader.entryCount());
        if (!m_seen[uid]) {
            m_seen[uid] = true;
            return true;
        }
        return expand(textWeight(value));
    }

    // Counts values built, as the unarchiver counts the values a tree copy of its result would
    // visit: an archive that shares one list or text among many records expands when read into
    // objects.
    bool expand(quint64 values)
    {
        if (values > m_maxValues - m_built)
            return m_values.fail(
                u"the archive expands to more than %1 values through shared references"_s.arg(m_maxValues));
        m_built += values;
        return true;
    }

    // What an entry holds that is not the object expected, worded as restoreContainer() words it.
    QString describeEntry(quint64 uid, const Object &object)
    {
        switch (object.type) {
        case plist::Type::String:
            return u"a text"_s;
        case plist::Type::Integer:
        case plist::Type::Real:
        case plist::Type::Boolean:
            return u"a number"_s;
        case plist::Type::Data:
            return u"bytes"_s;
        case plist::Type::Dictionary: {
            bool failed = false;
            const ClassInfo *info = m_reader.classOf(uid, object, failed);
            if (info && !info->foundation)
                return u"an object of class "_s + info->chain.constFirst();
            if (info)
                return describeArchived(kindOf(info->foundation->type));
            return {};
        }
        default:
            return u"object %1, which is not an object"_s.arg(uid);
        }
    }

    // A Value of a foundation type, only for describing it.
    static Value kindOf(Value::Type type)
    {
        switch (type) {
        case Value::Type::Array:
            return Value::array({});
        case Value::Type::Set:
            return Value::set({});
        case Value::Type::Dictionary:
            return Value::dictionary({});
        case Value::Type::String:
            return Value::string({});
        case Value::Type::Data:
            return Value::data({});
        case Value::Type::Date:
            return Value::date(0);
        case Value::Type::IndexSet:
            return Value::indexSet({});
        default:
            return Value::null();
        }
    }

    template <typename T> std::shared_ptr<T> restore(quint64 uid, Place place, int depth)
    {
        if (uid == 0) {
            m_values.fail(u"expected an object of class %1 but found nothing"_s.arg(T::archivedClassName));
            return nullptr;
        }
        if (!m_values.claim(uid, place, depth))
            return nullptr;
        Object object;
        if (!m_reader.entry(quint32(uid), object))
            return nullptr;
        const ClassInfo *info = nullptr;
        if (object.type == plist::Type::Dictionary) {
            bool failed = false;
            info = m_reader.classOf(uid, object, failed);
            if (failed)
                return nullptr;
        }
        if (!info || info->foundation || info->chain.constFirst() != T::archivedClassName) {
            const QString what = describeEntry(uid, object);
            if (!m_values.error().isEmpty())
                return nullptr;
            m_values.fail(u"expected an object of class %1 but found %2"_s.arg(T::archivedClassName, what));
            return nullptr;
        }

        if (!expand(1))
            return nullptr;
        std::shared_ptr<T> restored = T::createForRestoring();
        const FieldTable table = T::fieldTable();
        TableState &state = m_tables[table.data()];
        state.last.resize(table.size(), {~quint64(0), QVariant()});
        // From the last key to the first, so that of a repeated key only the last value counts, as
        // in a dictionary read whole.
        static_assert(VelloraDocument::FieldCount <= 64 && VelloraPreferences::FieldCount <= 64);
        quint64 fieldsSeen = 0;
        QSet<QString> othersSeen;
        for (quint64 i = object.count; i-- > 0;) {
            Object key;
            Object stored;
            if (!m_reader.dictionaryEntry(object, i, key, stored))
                return nullptr;
            qsizetype index = state.fields.value(key.index, NotSeenKey);
            if (index == ArchiverKey)
                continue;
            QString name;
            if (index == NotSeenKey) {
                name = m_reader.table().string(key);
                // Unescaped "$" keys belong to the archiver; user keys starting with "$" were
                // written with one more "$" in front.
                if (name.startsWith(u'$') && !name.startsWith(vellora::keyed::EscapedKeyPrefix)) {
                    state.fields.insert(key.index, ArchiverKey);
                    continue;
                }
                if (name.startsWith(vellora::keyed::EscapedKeyPrefix))
                    name = name.mid(1);
                index = fieldIndex(table, name);
                if (index >= 0)
                    state.fields.insert(key.index, index);
            }
            if (index >= 0 ? (fieldsSeen & (quint64(1) << index)) != 0 : othersSeen.contains(name))
                continue;
            if (index >= 0)
                fieldsSeen |= quint64(1) << index;
            else
                othersSeen.insert(name);
            const Place fieldPlace{quint32(uid), index >= 0 ? table[index].key : QStringView(name)};
            if (index < 0) {
                // Keys this version does not know are checked, then left behind.
                const std::optional<plist::Value> value = m_reader.value(stored);
                Value ignored;
                if (!value || !m_values.decodeField(*value, fieldPlace, depth + 1, ignored))
                    return nullptr;
                continue;
            }
            auto &[lastEntry, lastValue] = state.last[size_t(index)];
            const FieldKind kind = table[index].kind;
            const bool shareable = stored.type == plist::Type::Uid && kind != FieldKind::Groups &&
                                   kind != FieldKind::Documents && kind != FieldKind::Logs;
            const quint64 entryUid = shareable ? m_reader.table().uid(stored) : 0;
            if (shareable && entryUid == lastEntry && entryUid != 0) {
                if (!expand(1 + textWeight(lastValue)))
                    return nullptr;
                restored->setFieldValue(index, lastValue);
                continue;
            }
            QVariant value;
            bool absent = false;
            if (!readField<T>(kind, stored, fieldPlace, depth + 1, value, absent))
                return nullptr;
            if (absent)
                continue;
            if (!expand(1))
                return nullptr;
            // Only a value read in place from a plain entry or foundation object is the same for
            // every reference to it; a decoded one went through the decoder's own checks.
            if (shareable && m_readInPlace) {
                lastEntry = entryUid;
                lastValue = value;
            }
            restored->setFieldValue(index, value);
        }
        m_values.release(quint32(uid), true);
        return restored;
    }

    template <typename T>
    bool readField(FieldKind kind, const Object &stored, Place place, int depth, QVariant &value,
                   bool &absent)
    {
        m_readInPlace = false;
        switch (kind) {
        case FieldKind::Groups:
            return objectList<VelloraGroup>(stored, place, T::archivedClassName, depth, value, absent);
        case FieldKind::Documents:
            return objectList<VelloraDocument>(stored, place, T::archivedClassName, depth, value, absent);
        case FieldKind::Logs:
            return objectList<VelloraLogObject>(stored, place, T::archivedClassName, depth, value, absent);
        default:
            break;
        }
        if (inPlace(kind, stored, value)) {
            m_readInPlace = true;
            return true;
        }
        if (!m_values.error().isEmpty())
            return false;
        return decoded<T>(kind, stored, place, depth, value, absent);
    }

    // {"container": ...} under "root", walked in place.
    bool readContents(quint64 uid, std::shared_ptr<VelloraContainer> &container)
    {
        bool isDictionary = false;
        const bool &holdsContainer = m_containerTaken;
        return m_reader.walkDictionary(
            uid, Place{0, vellora::keyed::RootKey}, 1, isDictionary,
            [&](const QString &key, const plist::Value &value, Place place) {
                // An archived nil leaves the archive without a container.
                if (key == u"container" && value.toUid() != 0) {
                    container = restore<VelloraContainer>(value.toUid(), place, 2);
                    m_containerTaken = container != nullptr;
                    return m_containerTaken;
                }
                Value ignored;
                return m_values.decodeField(value, place, 2, ignored);
            },
            holdsContainer);
    }

    ArchiveReader &m_reader;
    vellora::keyed::ValueUnarchiver &m_values;
    // Node-based: a table's state stays in place while the walk descends into other classes.
    std::unordered_map<const FieldSpec *, TableState> m_tables;
    QVariant m_emptyDictionaries[2];
    const quint64 m_maxValues;
    quint64 m_built = 0;
    // Entries read so far, by UID.
    std::vector<bool> m_seen;
    bool m_readInPlace = false;
    bool m_containerTaken = false;
};

} // namespace

std::shared_ptr<VelloraContainer> unarchiveContainerData(QByteArrayView bytes, QString *errorString)
{
    vellora::keyed::UnarchiveOptions options;
    options.customClasses = archivedClassNames();
    QString error;
    const std::unique_ptr<ArchiveReader> reader = ArchiveReader::open(bytes, options, &error);
    std::shared_ptr<VelloraContainer> container =
        reader ? ContainerReader(*reader, options.maxTreeSize).read() : nullptr;
    if (!container && errorString)
        *errorString = reader ? reader->values().error() : error;
    return container;
}
