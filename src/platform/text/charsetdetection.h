#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace vellora::text {

// The Unicode encoding named by a byte-order mark at the start of bytes, or an empty name.
[[nodiscard]] QByteArray byteOrderMarkCharset(QByteArrayView bytes);

// "UTF-16LE" or "UTF-16BE" when bytes without a byte-order mark look like UTF-16 text: an even
// count, and NUL bytes that fall (nearly) all on one side of the byte pairs, as the high bytes of
// Latin characters do. An empty name otherwise. Text in any 8-bit charset or UTF-8 holds no NULs.
[[nodiscard]] QByteArray unmarkedUtf16Charset(QByteArrayView bytes);

// The character set that uchardet sees in bytes (for example "WINDOWS-1252"), or an empty name
// when it cannot tell.
[[nodiscard]] QByteArray guessedCharset(QByteArrayView bytes);

} // namespace vellora::text
