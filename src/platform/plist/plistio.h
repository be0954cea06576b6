#pragma once

#include "platform/plist/plistvalue.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace vellora::plist {

// Containers nested deeper than this are rejected by the readers and the writers alike, so
// that everything we write reads back. Real keyed archives nest four deep.
inline constexpr int MaxNestingDepth = 32;

// Readers reject larger UIDs, as the platform's own reader does; writers refuse them.
inline constexpr quint64 MaxUid = 0xFFFFFFFF;

// Reads a binary (bplist00) or an XML property list, told apart by the first bytes. On failure
// returns nullopt and, if asked, a message saying what is wrong.
[[nodiscard]] std::optional<Value> read(QByteArrayView bytes, QString *errorString = nullptr);
[[nodiscard]] std::optional<Value> readBinary(QByteArrayView bytes, QString *errorString = nullptr);
[[nodiscard]] std::optional<Value> readXml(QByteArrayView bytes, QString *errorString = nullptr);

// Writers return an empty array and a message when the value cannot be stored: an Invalid value
// anywhere in it, nesting beyond MaxNestingDepth, a UID above MaxUid, and for XML text that XML
// cannot hold and dates that are not finite or lie outside years 1 to 9999.
[[nodiscard]] QByteArray writeBinary(const Value &value, QString *errorString = nullptr);
[[nodiscard]] QByteArray writeXml(const Value &value, QString *errorString = nullptr);

} // namespace vellora::plist
