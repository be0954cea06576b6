/*
 * Filters text character by character against Unicode general categories and fixed extra sets,
 * shortens and upper-cases labels, and decodes percent escapes. Every filter goes through
 * keepOnly, which walks code points with forEachCharacter and copies each kept character's UTF-16
 * units unchanged, so a kept surrogate pair stays whole. Shortening cleans first, then cuts with
 * cutBeforeSurrogateHalf and appends the localised ellipsis. URL decoding works on the UTF-8 bytes
 * and hands them to the strict UTF-8 check.
 */
#include "values/stringconversions.h"

#include "localize/localizedstring.h"
#include "values/utf8.h"

#include <QByteArray>

#include <string_view>

using namespace Qt::StringLiterals;

namespace {

bool isLetterMarkOrNumber(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return false;
    }
}

bool isCapital(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    return category == QChar::Letter_Uppercase || category == QChar::Letter_Titlecase;
}

constexpr std::u16string_view pathExtras = u".-_ ";
constexpr std::u16string_view summaryExtras =
    u"_,.;\u00B7'=+-\u00A7\u2022@#$\u20AC\u00A5\u00A3\u20BD\u20A8\u20A4\u20AD\u20B1\u20BA\u00A2\u0E3F\u20A0"
    u"\u20A3\u20B0\u20A7\u20AF\u20B6\u20B3\u00AE\u00A9\u2117\u2122\u2120()[]&/|<>?!%\u2026 ";
// Guards the set's length: an edit that merges, drops or adds a character changes the count and
// stops the build.
static_assert(summaryExtras.size() == 51);

// The extra sets are searched one UTF-16 unit at a time, so only Basic Multilingual Plane
// characters can match them; the c <= 0xFFFF test keeps a supplementary character from being
// narrowed to char16_t and matching by accident.
bool isPathCharacter(char32_t c)
{
    return isLetterMarkOrNumber(c) || (c <= 0xFFFF && pathExtras.find(char16_t(c)) != pathExtras.npos);
}

bool isSummaryCharacter(char32_t c)
{
    return isLetterMarkOrNumber(c) || (c <= 0xFFFF && summaryExtras.find(char16_t(c)) != summaryExtras.npos);
}

// Calls visit(codePoint, firstUnit, unitCount) for every character in one pass. An unpaired
// surrogate is visited as itself (category Cs, so no class above keeps it).
template <typename Visit> void forEachCharacter(const QString &text, Visit visit)
{
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size;) {
        const QChar unit = text.at(i);
        if (unit.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
            visit(QChar::surrogateToUcs4(unit, text.at(i + 1)), i, 2);
            i += 2;
        } else {
            visit(char32_t(unit.unicode()), i, 1);
            ++i;
        }
    }
}

QString keepOnly(const QString &text, bool (*keep)(char32_t))
{
    QString kept;
    kept.reserve(text.size());
    forEachCharacter(text, [&](char32_t c, qsizetype first, qsizetype units) {
        if (keep(c)) {
            kept.append(text.constData() + first, units);
        }
    });
    // A text with nothing kept still comes back as "" rather than a null string.
    return nonNilString(kept);
}

qsizetype countCapitals(const QString &text)
{
    qsizetype capitals = 0;
    forEachCharacter(text, [&](char32_t c, qsizetype, qsizetype) { capitals += isCapital(c) ? 1 : 0; });
    return capitals;
}

// A cut between the two halves of a surrogate pair would leave broken text; it moves back by one.
qsizetype cutBeforeSurrogateHalf(const QString &text, qsizetype cut)
{
    return cut > 0 && cut < text.size() && text.at(cut).isLowSurrogate() && text.at(cut - 1).isHighSurrogate()
               ? cut - 1
               : cut;
}

QString ellipsisText()
{
    return localizedString(u"PRINTOUT_LOCALIZED_ELLIPSES"_s);
}

// -1 marks a byte that is not a hexadecimal digit; URLDecodedString treats it as a failed escape.
int hexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

QString nonNilString(const QString &text)
{
    return text.isNull() ? u""_s : text;
}

QString allowedPathString(const QString &text)
{
    return keepOnly(text, isPathCharacter);
}

QString csvString(const QString &text)
{
    return keepOnly(text, isSummaryCharacter);
}

QString csvStringIsShortened(const QString &text, bool isShortened, qsizetype toIndex)
{
    const QString cleaned = csvString(text);
    const qsizetype limit = std::max<qsizetype>(toIndex, 0);
    // A text at most one unit over the limit stays whole: with toIndex 20, a 21-unit text is
    // returned as is, a 22-unit text is cut to 20 units plus the ellipsis. A negative toIndex
    // counts as 0.
    if (!isShortened || cleaned.size() <= limit + 1) {
        return cleaned;
    }
    qsizetype cut = limit;
    // Text with many capitals is cut shorter: with toIndex 40 and eleven capitals the cut falls at
    // 15; with toIndex 20, below 26, it falls at 10.
    if (countCapitals(cleaned) > 10) {
        cut = limit >= 26 ? limit - 25 : 10;
    }
    return cleaned.first(cutBeforeSurrogateHalf(cleaned, cut)) + ellipsisText();
}

QString extensionUPPERCASEString(const QString &text)
{
    const QString extension = nonNilString(text);
    // "jpeg" becomes "JPEG"; "torrent", seven units, becomes "TOR" plus the ellipsis. toUpper runs
    // after the ellipsis is appended, so the localised ellipsis is upper-cased as well.
    if (extension.size() < 6) {
        return extension.toUpper();
    }
    return (extension.first(cutBeforeSurrogateHalf(extension, 3)) + ellipsisText()).toUpper();
}

std::optional<QString> URLDecodedString(const QString &text)
{
    // Decoding works on UTF-8 bytes so that escapes can spell multi-byte characters: "%C3%A9"
    // yields two bytes that decode to é. Unescaped non-ASCII characters pass through as their own
    // UTF-8 bytes.
    const QByteArray encoded = text.toUtf8();
    QByteArray decoded;
    decoded.reserve(encoded.size());
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        if (encoded.at(i) != '%') {
            decoded += encoded.at(i);
            continue;
        }
        // high is read only when two bytes follow the "%", and low only when high is a digit, so
        // "%" at or next to the end, or "%G1", gives no result.
        const int high = i + 2 < encoded.size() ? hexValue(encoded.at(i + 1)) : -1;
        const int low = high >= 0 ? hexValue(encoded.at(i + 2)) : -1;
        if (low < 0) {
            return std::nullopt;
        }
        // "%2F" gives 2 × 16 + 15 = 47, "/"; i += 2 skips both digits and the loop's ++i moves
        // past the second.
        decoded += char(high * 16 + low);
        i += 2;
    }
    const std::optional<QString> result = textFromStrictUtf8(decoded);
    // An empty input, or one that decodes to nothing, yields "" instead of a null string.
    return result ? std::optional<QString>(nonNilString(*result)) : std::nullopt;
}
