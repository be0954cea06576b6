/*
 * Valid UTF-8 goes straight through QFile's conversions. Only invalid input takes the slow path,
 * which decodes one UTF-8 character at a time and turns every byte that starts no valid character
 * into U+DC00 + byte. Encoding copies such lone surrogates back as single bytes and encodes the
 * text between them as UTF-8. For example, the bytes 61 E9 62 decode to "a", U+DCE9, "b", and
 * encode back to 61 E9 62.
 */
#include "platform/system/localpath.h"

#include <QFile>

#include <sys/stat.h>

namespace {

constexpr char16_t escapeBase = 0xDC00;

// Whether the character at `i` stands for an undecoded byte: a lone surrogate U+DC80 … U+DCFF.
// A low surrogate after a high one is half of a character beyond the first plane.
bool isEscapedByteAt(QStringView path, qsizetype i)
{
    const char16_t c = path.at(i).unicode();
    // Only U+DC80…U+DCFF can be escapes, because a byte below 0x80 always decodes as a one-byte
    // character and is never escaped.
    return c >= escapeBase + 0x80 && c <= escapeBase + 0xFF && (i == 0 || !path.at(i - 1).isHighSurrogate());
}

// The length of the valid UTF-8 character at the start of `bytes`, or 0 when it is none.
qsizetype utf8CharacterLength(QByteArrayView bytes)
{
    const auto lead = uchar(bytes.front());
    // The lead byte alone fixes the length; a continuation byte, or 0xF8 and above, as lead gives
    // 0 and is escaped.
    const qsizetype length = lead < 0x80             ? 1
                             : (lead & 0xE0) == 0xC0 ? 2
                             : (lead & 0xF0) == 0xE0 ? 3
                             : (lead & 0xF8) == 0xF0 ? 4
                                                     : 0;
    if (length == 0 || length > bytes.size())
        return 0;
    // The whole sequence must still pass validation, so a bad continuation byte makes the lead
    // byte an escape, and each following byte is then judged on its own.
    return bytes.first(length).isValidUtf8() ? length : 0;
}

} // namespace

QString decodeLocalPath(QByteArrayView bytes)
{
    if (bytes.isValidUtf8())
        return QFile::decodeName(bytes.toByteArray());
    QString path;
    path.reserve(bytes.size());
    while (!bytes.isEmpty()) {
        const qsizetype length = utf8CharacterLength(bytes);
        if (length == 0) {
            path.append(QChar(char16_t(escapeBase + uchar(bytes.front()))));
            bytes = bytes.sliced(1);
        } else {
            path.append(QString::fromUtf8(bytes.first(length)));
            bytes = bytes.sliced(length);
        }
    }
    return path;
}

QByteArray encodeLocalPath(QStringView path)
{
    if (!hasUndecodedBytes(path))
        return QFile::encodeName(path.toString());
    QByteArray bytes;
    bytes.reserve(path.size());
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (!isEscapedByteAt(path, i))
            continue;
        bytes.append(path.sliced(runStart, i - runStart).toUtf8());
        bytes.append(char(path.at(i).unicode() - escapeBase));
        runStart = i + 1;
    }
    bytes.append(path.sliced(runStart).toUtf8());
    return bytes;
}

bool hasUndecodedBytes(QStringView path)
{
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (isEscapedByteAt(path, i))
            return true;
    }
    return false;
}

QString displayedPath(QStringView path)
{
    QString shown = path.toString();
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (isEscapedByteAt(path, i))
            shown[i] = QChar::ReplacementCharacter;
    }
    return shown;
}

LocalPathState localPathState(QStringView path)
{
    const QByteArray bytes = encodeLocalPath(path);
    LocalPathState state;
    struct stat info
    {
    };
    // lstat comes first so that a link is seen even when its target is missing; stat then follows
    // it. A dangling link therefore gives isLink true with exists false.
    if (::lstat(bytes.constData(), &info) != 0)
        return state;
    state.isLink = S_ISLNK(info.st_mode);
    if (state.isLink && ::stat(bytes.constData(), &info) != 0)
        return state;
    state.exists = true;
    state.isDirectory = S_ISDIR(info.st_mode);
    return state;
}
