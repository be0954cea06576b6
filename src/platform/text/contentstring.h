#pragma once

#include <QString>

namespace vellora::text {

// The text extracted from the file at path for the archive's search, chosen by the file's
// extension, compared case-sensitively: "pdf", "doc", "docx", "rtf", "html" or "htm",
// "webarchive", and "txt", "md", "xml" or "eml" read as text in their detected encoding. Any
// other extension, and any file that cannot be read, gives the empty text; a text file that
// cannot be read or decoded also writes "encError: …" to the system log.
[[nodiscard]] QString contenStringFromURL(const QString &path, const QString &extension);

} // namespace vellora::text
