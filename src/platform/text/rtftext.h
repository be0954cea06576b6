#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace vellora::text {

// The text of an RTF document: characters in the document's and fonts' code pages and \u
// escapes, a newline for each paragraph or line end, a tab for each tab; font tables, styles,
// pictures, headers, footers, footnotes and other destinations left out. Unbalanced braces
// are tolerated. Nullopt when the bytes do not start as RTF.
[[nodiscard]] std::optional<QString> rtfText(QByteArrayView bytes);

} // namespace vellora::text
