#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace vellora::text {

// The text of an Office Open XML text document (.docx): its main part, word/document.xml,
// inflated up to MaxDocumentXmlSize and read as documentXmlText does.
[[nodiscard]] std::optional<QString> officeDocumentText(QByteArrayView bytes);

} // namespace vellora::text
