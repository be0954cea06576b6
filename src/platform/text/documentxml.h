#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace vellora::text {

// The text of an Office Open XML main document part (word/document.xml): the texts of its runs,
// a tab for each tab, a newline for each line break and at the end of each paragraph. Nullopt
// when the XML is not well-formed.
[[nodiscard]] std::optional<QString> documentXmlText(QByteArrayView xml);

} // namespace vellora::text
