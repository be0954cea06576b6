#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace vellora::text {

enum class InvalidBytes {
    Fail,    // an undecodable byte makes the whole decoding fail
    Replace, // each undecodable byte becomes U+FFFD
};

// Decodes bytes in the named character set (any name that Qt or iconv knows, such as "UTF-8",
// "windows-1252", "ISO-8859-15", "Shift_JIS"). A byte-order mark for the set is dropped. Fails
// for an unknown name, or for undecodable bytes under InvalidBytes::Fail, with a message.
[[nodiscard]] std::optional<QString> decodeCharset(QByteArrayView bytes, const QByteArray &charset,
                                                   InvalidBytes invalid, QString *errorString = nullptr);

// The character set of a Windows code page number as found in Word and RTF files; cp1252 for
// numbers we do not know.
[[nodiscard]] QByteArray codePageCharset(int codePage);

} // namespace vellora::text
