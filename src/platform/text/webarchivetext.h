#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace vellora::text {

// The text of a web archive: a binary property list whose "WebMainResource" dictionary holds
// the page's bytes ("WebResourceData") and the name of their encoding
// ("WebResourceTextEncodingName"). The page is read as HTML, or kept as it is when its type is
// plain text. Nullopt when the bytes are no such property list.
[[nodiscard]] std::optional<QString> webArchiveText(QByteArrayView bytes);

} // namespace vellora::text
