#pragma once

#include <QMimeType>
#include <QString>

namespace vellora::preview {

// The type of the file from the shared MIME database, by its name and content.
QMimeType mimeTypeForFile(const QString &path);

// The localised description of the file's type ("PDF document", "PDF-Dokument"), from the
// shared MIME database in the language of the default QLocale.
QString fileKindForFile(const QString &path);
QString fileKindForType(const QMimeType &type);

} // namespace vellora::preview
