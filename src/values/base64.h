#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

// Base64 (RFC 4648 alphabet) for bytes and texts. No result (std::nullopt) stands for "nothing
// to encode" or "undecodable"; an empty value is never returned in its place.

// Wrap width: 0 (or less) gives one line. Otherwise a text longer than the width is cut into
// lines of the width rounded down to a multiple of four, joined by CR LF with none after the
// last; widths 1 to 3 round down to nothing and also give one line. Empty input gives no result.
std::optional<QString> base64StringFromBytes(QByteArrayView bytes, qsizetype wrapWidth = 0);
// Encodes the text's UTF-8 bytes; an unpaired surrogate is written as a replacement character.
std::optional<QString> base64StringFromText(QStringView text, qsizetype wrapWidth = 0);

// Every character outside the base64 alphabet and "=" is ignored, so line breaks and spaces do
// not matter. An empty text, a malformed remainder or one that decodes to no bytes gives no
// result.
std::optional<QByteArray> bytesFromBase64String(QStringView base64);
// As bytesFromBase64String, and the bytes must also be valid UTF-8.
std::optional<QString> textFromBase64String(QStringView base64);
