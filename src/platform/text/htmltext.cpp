/*
 * Decodes a web page's bytes into a string and reduces it to plain text with htmlPlainText.
 * decodedPage tries, in order: a byte-order mark, the caller's charset, the charset named by a
 * <meta> tag, strict UTF-8, and then detection, using windows-1252 when detection names nothing.
 * Each label passes through browserCharset first. A label the decoder rejects is passed over for
 * the next one. Only the UTF-8 attempt fails on bad bytes; the others turn them into U+FFFD.
 */
#include "platform/text/htmltext.h"

#include "platform/text/charsetdecoding.h"
#include "platform/text/charsetdetection.h"
#include "platform/text/htmlplaintext.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vellora::text {

namespace {

// Browsers look for the declaration only this far into the page.
constexpr qsizetype MetaSearchLength = 1024;

bool isLabelCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == ':';
}

// The charset of <meta charset="…"> or <meta http-equiv="content-type" content="…; charset=…">.
QByteArray metaCharset(QByteArrayView bytes)
{
    // Lowercasing lets "<META" and "Charset" match, and it is why isLabelCharacter needs no
    // capitals.
    const QByteArray head = bytes.first(std::min(bytes.size(), MetaSearchLength)).toByteArray().toLower();
    for (qsizetype meta = head.indexOf("<meta"); meta >= 0; meta = head.indexOf("<meta", meta + 1)) {
        const qsizetype end = head.indexOf('>', meta);
        // A tag with no closing '>' runs to the end of the searched head.
        const QByteArray tag = head.mid(meta, end < 0 ? -1 : end - meta);
        qsizetype at = tag.indexOf("charset");
        if (at < 0)
            continue;
        // Steps past the seven letters of "charset". For content="text/html; charset=Shift_JIS"
        // the scan then skips '=' and takes "shift_jis".
        at += 7;
        while (at < tag.size() && (tag[at] == ' ' || tag[at] == '=' || tag[at] == '"' || tag[at] == '\''))
            ++at;
        const qsizetype start = at;
        while (at < tag.size() && isLabelCharacter(tag[at]))
            ++at;
        // A "charset" with no label after it is passed over, and the search goes on with the next
        // <meta>.
        if (at > start)
            return tag.mid(start, at - start);
    }
    return {};
}

// Browsers read pages labelled Latin-1 or ASCII as windows-1252, and so do the pages' writers.
QByteArray browserCharset(const QByteArray &label)
{
    if (label == "iso-8859-1" || label == "latin1" || label == "us-ascii" || label == "ascii")
        return "windows-1252"_ba;
    return label;
}

QString decodedPage(QByteArrayView bytes, const QByteArray &charset)
{
    if (const QByteArray marked = byteOrderMarkCharset(bytes); !marked.isEmpty())
        return decodeCharset(bytes, marked, InvalidBytes::Replace).value_or(QString());
    // The caller's label comes before the page's own; an empty label is skipped.
    for (const QByteArray &label : {charset.toLower(), metaCharset(bytes)}) {
        if (label.isEmpty())
            continue;
        if (std::optional<QString> text = decodeCharset(bytes, browserCharset(label), InvalidBytes::Replace))
            return *text;
    }
    // Strict here, so bytes that are not UTF-8 reach detection instead of becoming replacement
    // characters.
    if (std::optional<QString> utf8 = decodeCharset(bytes, "UTF-8"_ba, InvalidBytes::Fail))
        return *utf8;
    const QByteArray guessed = guessedCharset(bytes);
    return decodeCharset(bytes, guessed.isEmpty() ? "windows-1252"_ba : guessed, InvalidBytes::Replace)
        .value_or(QString());
}

} // namespace

QString htmlText(QByteArrayView bytes, const QByteArray &charset)
{
    return htmlPlainText(decodedPage(bytes, charset));
}

} // namespace vellora::text
