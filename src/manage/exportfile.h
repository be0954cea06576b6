#pragma once

#include <QByteArrayView>
#include <QString>

#include <functional>

class QIODevice;
class VelloraDocument;

// The name of an exported file, its base and extension apart so that a taken name can be
// numbered before the extension: "Invoice.pdf", "Invoice (2).pdf", "Invoice (3).pdf", …
// A name too long for the file system has its base shortened; number and extension stay.
struct ExportFileName
{
    QString base;
    QString extension;

    // The plain name for 1, with " (number)" before the extension from 2 on.
    QString numbered(int number) const;
};

// What happens when a file of that name is there already: the save panel has asked the user
// whether to replace it; an export keeps it and takes the next free number.
enum class ExistingFile { Replace, KeepAndNumber };

struct ExportFileResult
{
    enum class Outcome { Written, Corrupted, Failed };
    Outcome outcome = Outcome::Failed;
    // Where the file went, or which file could not be written.
    QString path;
    QString errorString;
};

// "(Copy) RE 20247_Invoice" with extension "pdf": the localised copy label, the voucher number
// reduced to file-name-safe characters (when there is one) and the record's name. A '/' or NUL
// that a damaged archive may hold in the name becomes '_', so the name stays one file name.
ExportFileName exportedCopyName(const VelloraDocument &record);

// Writes `bytes` as the file `name` in `folder`: under a temporary name first, synced, then
// renamed to its name (with KeepAndNumber never over an existing file) and the folder synced, so
// that no partly written file ever carries the name. A short write, a failed sync or rename fails.
[[nodiscard]] ExportFileResult writeExportFile(const QString &folder, const ExportFileName &name,
                                               QByteArrayView bytes, ExistingFile existing);

// The same with contents streamed by `fill` into the file. When `fill` answers false while the
// file reports no write error, its source failed: the outcome is Corrupted and nothing is named.
using ExportFileContents = std::function<bool(QIODevice &file)>;
[[nodiscard]] ExportFileResult writeExportFile(const QString &folder, const ExportFileName &name,
                                               const ExportFileContents &fill, ExistingFile existing);
