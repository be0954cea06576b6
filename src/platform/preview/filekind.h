#pragma once

#include <QString>

namespace vellora::preview {

// The localised description of the file's type ("PDF document", "PDF-Dokument"), from the
// shared MIME database in the language of the default QLocale.
QString fileKindForFile(const QString &path);

} // namespace vellora::preview
