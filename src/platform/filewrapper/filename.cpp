/*
 * Checks whether a string can stand as a single path component, and shortens names to the 255-byte
 * component limit. Length is counted in UTF-8 bytes, and names are cut only at grapheme
 * boundaries, so a character is never split.
 */
#include "platform/filewrapper/filename.h"

#include <QTextBoundaryFinder>

using namespace Qt::StringLiterals;

namespace vellora {

namespace {

// The longest start of `text` that ends on a character boundary and takes at most `bytes` bytes.
QStringView startWithin(QStringView text, qsizetype bytes)
{
    if (text.toUtf8().size() <= bytes)
        return text;
    // Grapheme boundaries keep a base letter and its combining marks together.
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype end = 0;
    qsizetype used = 0;
    // Each grapheme's UTF-8 size is added in turn, stopping at the first one that would go over.
    // For example, for "aé" with 2 bytes: "a" takes 1 byte, then "é" would make 3, so the result
    // is "a".
    for (qsizetype next = characters.toNextBoundary(); next > 0; next = characters.toNextBoundary()) {
        used += text.sliced(end, next - end).toUtf8().size();
        if (used > bytes)
            break;
        end = next;
    }
    return text.first(end);
}

// Returns false so that callers can return its result directly.
bool refuse(QString *reason, QString text)
{
    if (reason)
        *reason = std::move(text);
    return false;
}

} // namespace

bool isValidFileName(QStringView name, QString *reason)
{
    if (name.isEmpty())
        return refuse(reason, u"the name is empty"_s);
    if (name == u"." || name == u"..")
        return refuse(reason, u"\"%1\" is not a file name"_s.arg(name));
    if (name.contains(u'/'))
        return refuse(reason, u"\"%1\" contains \"/\""_s.arg(name));
    if (name.contains(QChar(u'\0')))
        return refuse(reason, u"the name contains a NUL character"_s);
    // Rejects unpaired surrogates, which have no UTF-8 form.
    if (!name.isValidUtf16())
        return refuse(reason, u"the name is not valid Unicode"_s);
    // The limit counts UTF-8 bytes, not characters.
    if (name.toUtf8().size() > MaxFileNameBytes)
        return refuse(reason, u"the name is longer than %1 bytes"_s.arg(MaxFileNameBytes));
    return true;
}

QString fitFileName(QStringView base, QStringView suffix)
{
    // For example, the suffix ".txt" leaves room for 251 bytes of base.
    const qsizetype room = MaxFileNameBytes - suffix.toUtf8().size();
    if (room < 0) {
        // The suffix alone is too long, so the base stays whole and the joined string is cut from
        // its end.
        const QString whole = base.toString().append(suffix);
        return startWithin(whole, MaxFileNameBytes).toString();
    }
    return startWithin(base, room).toString().append(suffix);
}

} // namespace vellora
