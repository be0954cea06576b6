#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// The text that the bytes spell in UTF-8, or no result when they are not valid UTF-8 (overlong
// forms, encoded surrogates and a sequence cut off at the end included). A leading byte order
// mark is kept as a character: the bytes are data here, not a file.
std::optional<QString> textFromStrictUtf8(QByteArrayView bytes);
