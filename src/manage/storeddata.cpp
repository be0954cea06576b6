/*
 * Exports one record's stored file through writeExportFile, with copyStoredData writing the
 * content.
 */
#include "manage/storeddata.h"

#include "model/storeddatacopy.h"
#include "model/velloradocument.h"

ExportFileResult writeStoredData(const VelloraDocument &record, const QString &folder,
                                 const ExportFileName &name, ExistingFile existing)
{
    ExportFileResult result = writeExportFile(
        folder, name, [&record](QIODevice &file) { return copyStoredData(record, file); }, existing);
    // When the outcome is Corrupted, the result path names the record's stored file instead of the
    // export target.
    if (result.outcome == ExportFileResult::Outcome::Corrupted)
        result.path = record.fileURL();
    return result;
}
