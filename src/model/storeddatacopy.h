#pragma once

#include <QIODevice>
#include <QString>

class VelloraDocument;

// Copies of a record's archived file bytes, streamed from its package entry in chunks, so that no
// copy ever holds a whole file in memory. The bytes are hashed while they are copied and checked
// against the record's fingerprint, and every write must take all its bytes.

// What a copy needs of a record and its archive. Taken on the archive's thread, it lets a copy run
// on another thread without following the record to its group and archive, which may be gone by
// then.
struct StoredDataSource
{
    // Empty while the record belongs to no saved archive.
    QString packagePath;
    QString salt;
    QString uniqueID;
    QString path;
    QString fingerprint;
};

StoredDataSource storedDataSource(const VelloraDocument &record);

// Into `target`. False with a message when the entry cannot be read, a write falls short, or the
// bytes do not match the fingerprint; `target` then holds whatever was written, which the caller
// discards.
[[nodiscard]] bool copyStoredData(const VelloraDocument &record, QIODevice &target,
                                  QString *errorString = nullptr);
[[nodiscard]] bool copyStoredData(const StoredDataSource &source, QIODevice &target,
                                  QString *errorString = nullptr);

// Into the file at `path`, replacing it durably and only with a complete copy that matches the
// fingerprint; on failure the file at `path` is left as it was.
[[nodiscard]] bool copyStoredData(const VelloraDocument &record, const QString &path,
                                  QString *errorString = nullptr);

// A plain copy of a record's archived file to be written at `path`, taken from the record on the
// archive's thread so that the writing may run on another.
struct PlainCopyJob
{
    StoredDataSource source;
    QString path;
};

// Writes the job's copy, verified as above. A copy that cannot be made leaves no file at its
// path, so that no earlier file of that name stands in for it.
[[nodiscard]] bool writePlainCopy(const PlainCopyJob &job, QString *errorString = nullptr);
