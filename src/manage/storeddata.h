#pragma once

#include "manage/exportfile.h"

// Writes the record's stored file out of the package, unchanged, as `name` in `folder`, after
// checking it against the record's fingerprint (Corrupted when it is unreadable or altered).
[[nodiscard]] ExportFileResult writeStoredData(const VelloraDocument &record, const QString &folder,
                                               const ExportFileName &name, ExistingFile existing);
