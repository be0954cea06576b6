#pragma once

#include "platform/keyed/keyedvalue.h"

#include <QByteArrayView>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace vellora::keyed {

// Objects nested deeper than this are refused by the unarchiver and the archiver alike, so that
// whatever we write reads back. Our deepest archive (container, groups, group, documents,
// record, tags, tag) nests seven deep.
inline constexpr int DefaultMaxDepth = 100;

struct UnarchiveOptions
{
    // Application classes that may be decoded, besides the foundation classes the coder knows.
    QSet<QString> customClasses;
    // Our model is a tree: by default an application object that two places refer to is refused.
    // Shared foundation objects (an empty array, a constant string) are always accepted.
    bool allowSharedCustomObjects = false;
    int maxDepth = DefaultMaxDepth;
    // Distinct objects decoded, a shared one counted once.
    qsizetype maxObjects = 50'000'000;
    // Values that a walk copying every shared object would visit (Value::treeSize() of the
    // result): keeps an archive that shares one object along exponentially many paths from
    // reaching code that copies the result into a tree.
    quint64 maxTreeSize = 100'000'000;
};

// The top-level objects of a keyed archive, in the order of its "$top" dictionary and with its
// keys exactly as stored: an archive of one root object has the single key "root", objects
// archived without a key have "$0", "$1", ... (user keys that start with "$" would appear with
// the archiver's extra "$" in front).
using TopLevel = QList<Entry>;

// Decodes a binary keyed archive. On failure returns nullopt and, if asked, says what is wrong;
// hostile input gives an error, never a crash, a hang or unbounded memory.
[[nodiscard]] std::optional<TopLevel> unarchiveTopLevel(QByteArrayView bytes, const UnarchiveOptions &options,
                                                        QString *errorString = nullptr);
// The object under the top-level key "root" (Nil for an archived nil); an archive without that
// key is an error.
[[nodiscard]] std::optional<Value> unarchive(QByteArrayView bytes, const UnarchiveOptions &options,
                                             QString *errorString = nullptr);

} // namespace vellora::keyed
