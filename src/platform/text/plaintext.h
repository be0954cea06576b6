#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace vellora::text {

// The text of a plain-text file (txt, md, xml, eml) in the encoding its bytes show: a
// byte-order mark, else UTF-8 when the bytes are valid UTF-8, else what uchardet detects.
// Fails with a message when no encoding can be told or the bytes do not decode in it.
[[nodiscard]] std::optional<QString> plainText(QByteArrayView bytes, QString *errorString);

} // namespace vellora::text
