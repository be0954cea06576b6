/*
 * Converts bytes, or text as UTF-8, to Base64 strings, optionally wrapped into lines separated by
 * CRLF, and back again. Decoding first drops every character outside the Base64 alphabet, such as
 * line breaks, then decodes strictly. Empty input, or an empty decoded result, gives nothing in
 * either direction.
 */
#include "values/base64.h"

#include "values/utf8.h"

namespace {

bool isBase64Character(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'+' ||
           c == u'/' || c == u'=';
}

} // namespace

std::optional<QString> base64StringFromBytes(QByteArrayView bytes, qsizetype wrapWidth)
{
    // Empty input gives nothing rather than an empty string.
    if (bytes.isEmpty()) {
        return std::nullopt;
    }
    // fromRawData wraps the view's bytes without copying them; toBase64 produces a new array.
    const QByteArray encoded = QByteArray::fromRawData(bytes.data(), bytes.size()).toBase64();
    // Lines hold whole groups of four characters: a width of 78 gives 76, and a width under 4
    // gives 0, which disables wrapping.
    const qsizetype lineLength = wrapWidth / 4 * 4;
    if (wrapWidth <= 0 || encoded.size() <= wrapWidth || lineLength == 0) {
        return QString::fromLatin1(encoded);
    }
    QString wrapped;
    // Reserves room for the text plus two characters per break, which is slightly too much when
    // the length is a multiple of the line length.
    wrapped.reserve(encoded.size() + encoded.size() / lineLength * 2);
    for (qsizetype start = 0; start < encoded.size(); start += lineLength) {
        if (start > 0) {
            wrapped += u"\r\n";
        }
        // The last line takes whatever remains and may be shorter than the others.
        wrapped += QLatin1StringView(encoded.sliced(start, std::min(lineLength, encoded.size() - start)));
    }
    return wrapped;
}

std::optional<QString> base64StringFromText(QStringView text, qsizetype wrapWidth)
{
    return base64StringFromBytes(text.toUtf8(), wrapWidth);
}

std::optional<QByteArray> bytesFromBase64String(QStringView base64)
{
    QByteArray alphabetOnly;
    alphabetOnly.reserve(base64.size());
    // Characters outside the alphabet, such as CR, LF and spaces, are dropped before decoding, so
    // wrapped output from above decodes again.
    for (const QChar c : base64) {
        if (isBase64Character(c.unicode())) {
            alphabetOnly += char(c.unicode());
        }
    }
    // With AbortOnBase64DecodingErrors, a malformed stream such as misplaced padding fails as a
    // whole instead of decoding in part.
    auto result = QByteArray::fromBase64Encoding(alphabetOnly, QByteArray::Base64Encoding |
                                                                   QByteArray::AbortOnBase64DecodingErrors);
    // A decode that yields no bytes, for instance from input of only whitespace, also counts as
    // failure.
    if (!result || result.decoded.isEmpty()) {
        return std::nullopt;
    }
    return std::move(result.decoded);
}

std::optional<QString> textFromBase64String(QStringView base64)
{
    const std::optional<QByteArray> bytes = bytesFromBase64String(base64);
    // Base64 that fails to decode gives nothing; otherwise the result is whatever
    // textFromStrictUtf8 answers for the decoded bytes.
    return bytes ? textFromStrictUtf8(*bytes) : std::nullopt;
}
