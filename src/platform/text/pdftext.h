#pragma once

#include <QString>

namespace vellora::text {

// The text of every page of the PDF file at path, in page order, pages joined by newlines.
// Empty for a file that is no PDF, is damaged or locked by a password, or holds no text.
[[nodiscard]] QString pdfText(const QString &path);

} // namespace vellora::text
