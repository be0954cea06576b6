#pragma once

#include <QString>

#include <optional>

// Text cleaning for file names, summary lines, labels and URL queries. An absent (null) text is
// treated exactly like "". Lengths are counted in UTF-16 code units; character classes go by
// Unicode general category, a character outside the Basic Multilingual Plane (two code units)
// counting as one character.

// The text itself, or "" (not null) for an absent text.
QString nonNilString(const QString &text);

// Only letters, marks and digits of any script and the four characters ".-_ " are kept; nothing
// is replaced or transliterated. The result may be empty.
QString allowedPathString(const QString &text);

// Only letters, marks, digits and the summary punctuation (including space) are kept, so that the
// result fits into one field of a tab-separated line.
QString csvString(const QString &text);

// csvString(), and with isShortened set and more than toIndex + 1 code units left: cut to toIndex
// units (toIndex - 25, at least 10, when the text holds more than 10 capitals) and followed by
// the localised ellipsis. A cut never splits a surrogate pair.
QString csvStringIsShortened(const QString &text, bool isShortened, qsizetype toIndex);

// The file-type label in upper case: texts of six or more code units become their first three
// followed by the localised ellipsis.
QString extensionUPPERCASEString(const QString &text);

// Percent escapes decoded as UTF-8 bytes; "+" stays "+". No result when the bytes are not valid
// UTF-8 or a "%" is not followed by two hexadecimal digits.
std::optional<QString> URLDecodedString(const QString &text);
