#pragma once

#include "platform/keyed/keyedunarchiver.h"
#include "platform/keyed/keyedvalue.h"

#include <QByteArray>
#include <QString>

namespace vellora::keyed {

// Encodes `root` as the platform's keyed archive (a bplist00 with "$top" = {root: ...}). The
// output is the same bytes for the same values: UIDs are given in first-encounter order, a shared
// node is written once, and equal immutable strings and numbers share one entry. Returns an empty
// array and a message for a value that cannot be archived: nesting beyond DefaultMaxDepth, a
// dictionary with a repeated key, an object without a class name or named like a foundation class.
[[nodiscard]] QByteArray archive(const Value &root, QString *errorString = nullptr);
// The same with several top-level objects, under keys written exactly as given.
[[nodiscard]] QByteArray archiveTopLevel(const TopLevel &top, QString *errorString = nullptr);

} // namespace vellora::keyed
