#include "platform/text/plaintext.h"

#include "platform/text/charsetdecoding.h"
#include "platform/text/charsetdetection.h"

using namespace Qt::StringLiterals;

namespace vellora::text {

std::optional<QString> plainText(QByteArrayView bytes, QString *errorString)
{
    if (bytes.isEmpty())
        return QString();
    if (const QByteArray marked = byteOrderMarkCharset(bytes); !marked.isEmpty())
        return decodeCharset(bytes, marked, InvalidBytes::Fail, errorString);
    if (std::optional<QString> utf8 = decodeCharset(bytes, "UTF-8"_ba, InvalidBytes::Fail))
        return utf8;
    const QByteArray guessed = guessedCharset(bytes);
    if (guessed.isEmpty()) {
        *errorString = u"The text encoding of the contents could not be determined."_s;
        return std::nullopt;
    }
    return decodeCharset(bytes, guessed, InvalidBytes::Fail, errorString);
}

} // namespace vellora::text
