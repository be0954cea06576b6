#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace vellora::text {

// The text of an HTML page as the user sees it. The bytes are decoded in the given character
// set when one is named, else by byte-order mark, the page's own <meta> charset, valid UTF-8 or
// detection, in that order; bytes that do not decode become U+FFFD.
[[nodiscard]] QString htmlText(QByteArrayView bytes, const QByteArray &charset = {});

} // namespace vellora::text
