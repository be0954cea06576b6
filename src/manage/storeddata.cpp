#include "manage/storeddata.h"

#include "model/velloradocument.h"

ExportFileResult writeStoredData(const VelloraDocument &record, const QString &folder,
                                 const ExportFileName &name, ExistingFile existing)
{
    const std::optional<QByteArray> data = record.fileData();
    if (!data || !record.isFingerprintOf(*data))
        return {ExportFileResult::Outcome::Corrupted, record.fileURL(), {}};
    return writeExportFile(folder, name, *data, existing);
}
