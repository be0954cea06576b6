/*
 * Decodes a text file's bytes strictly, so bytes that do not fit fail instead of becoming
 * replacement characters. Encodings are tried in a fixed order: byte-order mark, unmarked UTF-16,
 * UTF-8, detection.
 */
#include "platform/text/plaintext.h"

#include "platform/text/charsetdecoding.h"
#include "platform/text/charsetdetection.h"

using namespace Qt::StringLiterals;

namespace vellora::text {

std::optional<QString> plainText(QByteArrayView bytes, QString *errorString)
{
    // Empty input is empty text, with no detection run.
    if (bytes.isEmpty())
        return QString();
    // A marked file is decided by its mark alone; a failure here is final.
    if (const QByteArray marked = byteOrderMarkCharset(bytes); !marked.isEmpty())
        return decodeCharset(bytes, marked, InvalidBytes::Fail, errorString);
    // Before UTF-8: UTF-16 text of ASCII characters is valid UTF-8 too, full of NULs.
    if (const QByteArray utf16 = unmarkedUtf16Charset(bytes); !utf16.isEmpty()) {
        // No errorString is passed, so a wrong UTF-16 guess falls through to UTF-8 quietly.
        if (std::optional<QString> text = decodeCharset(bytes, utf16, InvalidBytes::Fail))
            return text;
    }
    if (std::optional<QString> utf8 = decodeCharset(bytes, "UTF-8"_ba, InvalidBytes::Fail))
        return utf8;
    const QByteArray guessed = guessedCharset(bytes);
    // The one failure that writes its own message; the others come from decodeCharset.
    if (guessed.isEmpty()) {
        *errorString = u"The text encoding of the contents could not be determined."_s;
        return std::nullopt;
    }
    return decodeCharset(bytes, guessed, InvalidBytes::Fail, errorString);
}

} // namespace vellora::text
