#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace vellora::text {

// The Unicode encoding named by a byte-order mark at the start of bytes, or an empty name.
[[nodiscard]] QByteArray byteOrderMarkCharset(QByteArrayView bytes);

// The character set that uchardet sees in bytes (for example "WINDOWS-1252"), or an empty name
// when it cannot tell.
[[nodiscard]] QByteArray guessedCharset(QByteArrayView bytes);

} // namespace vellora::text
