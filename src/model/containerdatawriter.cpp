/*
 * Writes a container straight into a keyed-archive byte stream without first building a Value
 * tree. write() reserves the root dictionary, writes the container recursively through
 * writeObject() and writeField(), then fills in the root and finishes the stream. Each object or
 * collection reserves its own UID before its children are written, so it gets a lower number than
 * everything it holds. Field key objects are made once per field table and cached in m_keys.
 * Dictionary fields go through m_values, which writes into the same stream and keeps its own
 * error.
 */
#include "model/containerdata.h"

#include "model/modelarchiving.h"
#include "model/velloracontainer.h"
#include "model/velloradocument.h"
#include "model/velloragroup.h"
#include "model/velloralogobject.h"
#include "platform/keyed/archivestream.h"
#include "platform/keyed/foundationclasses.h"
#include "platform/keyed/keyedformat.h"
#include "platform/keyed/keyedunarchiver.h"
#include "platform/keyed/valuearchiver.h"
#include "values/date.h"

#include <QHash>
#include <QVarLengthArray>

#include <vector>

using namespace Qt::StringLiterals;
using vellora::keyed::ArchiveStream;
using vellora::keyed::Mutability;
using vellora::keyed::Value;

namespace {

// Walks the model once, in the order in which archivedValue() and the keyed archiver number the
// objects: an object's UID first, then its fields in table order, then its class description.
class ContainerWriter
{
public:
    QByteArray write(const VelloraContainer &container, QString *errorString)
    {
        // {"container": container} as an NSMutableDictionary, keys before values.
        const quint32 root = m_stream.reserve();
        // The key string is written before any container object so that it comes ahead of them in
        // the stream.
        const quint32 key = m_stream.plainString(u"container");
        quint32 containerUid = 0;
        // Depth starts at 2, one level below the root dictionary, and grows by one per nesting
        // level; dictionary fields pass it on to the value archiver.
        if (!writeObject(container, 2, containerUid))
            return failed(errorString);
        const quint32 keys[] = {m_stream.uidReference(key)};
        const quint32 values[] = {m_stream.uidReference(containerUid)};
        writeFoundationObject(root, Value::Type::Dictionary,
                              {{vellora::keyed::KeysKey, m_stream.array(keys)},
                               {vellora::keyed::ObjectsKey, m_stream.array(values)}});
        // Checks against the object limit of the unarchiver's default options, so an archive too
        // large to read back is refused; one entry of the count is not compared. For example, with
        // a limit of 1000, 1001 entries pass and 1002 fail.
        if (m_stream.entryCount() - 1 > quint64(vellora::keyed::UnarchiveOptions().maxObjects)) {
            m_error = u"more than %1 objects"_s.arg(vellora::keyed::UnarchiveOptions().maxObjects);
            return failed(errorString);
        }
        // finish() gives empty bytes on failure and puts its reason in m_error.
        QByteArray bytes = m_stream.finish({{vellora::keyed::RootKey.toString(), root}}, &m_error);
        return bytes.isEmpty() ? failed(errorString) : bytes;
    }

private:
    struct Member
    {
        QStringView key;
        quint32 value;
    };

    // The value archiver's error takes precedence because a failed dictionary field leaves m_error
    // empty. Returns empty bytes so callers can return failed() directly. A null errorString is
    // allowed.
    QByteArray failed(QString *errorString)
    {
        if (errorString)
            *errorString =
                u"cannot archive: %1"_s.arg(m_values.error().isEmpty() ? m_error : m_values.error());
        return {};
    }

    // The key objects of a class's fields, made once per class.
    const std::vector<quint32> &keysOf(FieldTable table)
    {
        // The cache is keyed by the table's data pointer, so every object whose class shares a
        // table reuses one key list. An empty table gives an empty vector, which is rebuilt on
        // each call at no cost.
        std::vector<quint32> &keys = m_keys[table.data()];
        if (keys.empty()) {
            for (const FieldSpec &field : table)
                keys.push_back(m_stream.key(field.key));
        }
        return keys;
    }

    quint32 classReference(const QStringList &chain)
    {
        return m_stream.uidReference(m_stream.classUid(chain));
    }

    void writeFoundationObject(quint32 uid, Value::Type type, std::initializer_list<Member> members)
    {
        // Date is the only foundation object written as immutable; dictionaries and arrays are
        // written as mutable.
        const Mutability mutability = type == Value::Type::Date ? Mutability::Immutable : Mutability::Mutable;
        QVarLengthArray<quint32, 3> keys;
        QVarLengthArray<quint32, 3> values;
        for (const Member &member : members) {
            keys.append(m_stream.key(member.key));
            values.append(member.value);
        }
        keys.append(m_stream.key(vellora::keyed::ClassKey));
        values.append(classReference(vellora::keyed::foundationClass(type, mutability)->chain));
        m_stream.writeObject(uid, keys, values);
    }

    bool writeObject(const VelloraDatabaseObject &object, int depth, quint32 &uid)
    {
        // The UID is reserved before any field is written, and the object's keys and values are
        // filled in after all of its children exist.
        uid = m_stream.reserve();
        const FieldTable table = object.fields();
        const std::vector<quint32> &fieldKeys = keysOf(table);
        QVarLengthArray<quint32, 32> keys;
        QVarLengthArray<quint32, 32> values;
        for (qsizetype i = 0; i < qsizetype(table.size()); ++i) {
            const QVariant field = object.fieldValue(i);
            // An invalid QVariant means the field is absent, so neither a key nor a value is
            // written for it.
            if (!field.isValid())
                continue;
            quint32 child = 0;
            // Any failure below this point unwinds to write(), which then returns empty bytes.
            if (!writeField(table[i].kind, field, depth + 1, child))
                return false;
            // fieldKeys is in table order, because keysOf() builds it from the same table.
            keys.append(fieldKeys[size_t(i)]);
            values.append(m_stream.uidReference(child));
        }
        keys.append(m_stream.key(vellora::keyed::ClassKey));
        values.append(classReference(archivedClassChain(object.className())));
        m_stream.writeObject(uid, keys, values);
        return true;
    }

    // Shared by the three object-list kinds. The array's UID is reserved before its elements, and
    // each element is written through writeObject() one level deeper.
    template <typename List> bool writeObjectList(const QVariant &field, int depth, quint32 &uid)
    {
        uid = m_stream.reserve();
        const List objects = field.value<List>();
        std::vector<quint32> elements;
        elements.reserve(size_t(objects.size()));
        for (const auto &object : objects) {
            quint32 element = 0;
            if (!writeObject(*object, depth + 1, element))
                return false;
            elements.push_back(m_stream.uidReference(element));
        }
        writeFoundationObject(uid, Value::Type::Array,
                              {{vellora::keyed::ObjectsKey, m_stream.array(elements)}});
        return true;
    }

    bool writeField(FieldKind kind, const QVariant &field, int depth, quint32 &uid)
    {
        switch (kind) {
        case FieldKind::Text:
            uid = m_stream.plainString(field.toString());
            return true;
        case FieldKind::Number:
            // archivedNumber() keeps bool, float, double and unsigned values as their own NSNumber
            // kinds, as archivedValue() does.
            uid = m_stream.plainNumber(archivedNumber(field).scalar());
            return true;
        case FieldKind::Date: {
            // The date object is reserved before its time value, so the date is numbered ahead of
            // the real it holds.
            uid = m_stream.reserve();
            const quint32 time = m_stream.real(field.value<Date>().secondsSinceReferenceDate());
            writeFoundationObject(uid, Value::Type::Date, {{vellora::keyed::TimeKey, time}});
            return true;
        }
        case FieldKind::Dictionary:
            // Every object has a dictionary of its own in the archive, even where restoring
            // shares one empty dictionary between them in memory.
            return m_values.encodeUnshared(field.value<Value>(), depth, uid);
        case FieldKind::TextList: {
            uid = m_stream.reserve();
            const QStringList texts = field.toStringList();
            QVarLengthArray<quint32, 8> elements;
            for (const QString &text : texts)
                elements.append(m_stream.uidReference(m_stream.plainString(text)));
            writeFoundationObject(uid, Value::Type::Array,
                                  {{vellora::keyed::ObjectsKey, m_stream.array(elements)}});
            return true;
        }
        case FieldKind::Groups:
            return writeObjectList<VelloraGroupList>(field, depth, uid);
        case FieldKind::Documents:
            return writeObjectList<VelloraDocumentList>(field, depth, uid);
        case FieldKind::Logs:
            return writeObjectList<VelloraLogObjectList>(field, depth, uid);
        }
        // A kind outside the switch fails the write.
        return false;
    }

    ArchiveStream m_stream;
    // m_values is built from m_stream, so m_stream must stay declared before it to be initialised
    // first.
    vellora::keyed::ValueArchiver m_values{m_stream};
    QHash<const FieldSpec *, std::vector<quint32>> m_keys;
    QString m_error;
};

} // namespace

// Uses a fresh writer per call, so the stream, the key cache and the error never carry over
// between archives.
QByteArray archiveContainerData(const VelloraContainer &container, QString *errorString)
{
    return ContainerWriter().write(container, errorString);
}
