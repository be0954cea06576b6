#pragma once

#include "platform/keyed/archivestream.h"
#include "platform/keyed/keyedvalue.h"

#include <QHash>
#include <QString>

namespace vellora::keyed {

// Encodes Values into an archive stream: immutable strings, numbers and immutable data as plain
// entries, everything else as object dictionaries with their class descriptions. A shared node
// is written once. Each object's UID is taken before its contents and its class description
// after them, which is the order in which the platform's archiver numbers them.
class ValueArchiver
{
public:
    explicit ValueArchiver(ArchiveStream &stream) : m_stream(stream) {}

    // Writes `value` met at `depth` (1 for a top-level object) and gives its UID (0 for Nil).
    // False with error() for nesting beyond DefaultMaxDepth, a dictionary with a repeated key,
    // an object without a class name or named like a foundation class.
    [[nodiscard]] bool encode(const Value &value, int depth, quint32 &uid);
    // The same, but a container that was written before is written again as an object of its
    // own: for values that the model keeps per object even where it shares the node in memory.
    [[nodiscard]] bool encodeUnshared(const Value &value, int depth, quint32 &uid);

    [[nodiscard]] const QString &error() const { return m_error; }

private:
    bool fail(QString message);
    bool encodeObject(const Value &value, int depth, quint32 &uid);
    bool encodeCustomObject(const Value &value, int depth, QList<std::pair<QString, quint32>> &fields);
    bool encodeReferences(const QList<Value> &values, int depth, plist::Array &references);
    bool encodeFoundationObject(const Value &value, int depth, plist::Dictionary &object);
    bool encodeDictionary(const Value &value, int depth, plist::Dictionary &object);

    ArchiveStream &m_stream;
    QHash<const void *, quint32> m_nodes;
    QString m_error;
};

} // namespace vellora::keyed
