/*
 * Copies a record's stored file bytes out of its package entry into a device or a file, checking
 * them against the record's fingerprint. The VelloraDocument overloads first take a
 * StoredDataSource from the record and its archive. Every path ends in the source overload, which
 * opens the entry, streams and hashes the data, then compares.
 */
#include "model/storeddatacopy.h"

#include "model/archivecontroller.h"
#include "model/storedentry.h"
#include "model/velloradocument.h"
#include "platform/system/durablewrite.h"
#include "values/md5.h"

#include <QFile>

using namespace Qt::StringLiterals;

StoredDataSource storedDataSource(const VelloraDocument &record)
{
    const ArchiveController *archive = record.document();
    // Without an archive, the package path and salt are empty, so a copy from this source fails at
    // its first check.
    if (!archive)
        return {{}, {}, record.uniqueID(), record.path(), record.string()};
    return {archive->packagePath(), archive->sealSalt(), record.uniqueID(), record.path(), record.string()};
}

bool copyStoredData(const VelloraDocument &record, QIODevice &target, QString *errorString)
{
    return copyStoredData(storedDataSource(record), target, errorString);
}

bool copyStoredData(const StoredDataSource &source, QIODevice &target, QString *errorString)
{
    const auto fail = [errorString](const QString &message) {
        if (errorString)
            *errorString = message;
        return false;
    };
    if (source.packagePath.isEmpty())
        return fail(u"the record belongs to no saved archive"_s);
    // Only the record's own folder: a path naming another record's folder is not followed.
    if (source.path.section(u'/', 1, 1) != source.uniqueID)
        return fail(u"\"%1\" is not a file of the record's own folder"_s.arg(source.path));
    RecordFileError error;
    const std::unique_ptr<StoredEntry> entry = StoredEntry::open(source.packagePath, source.path, &error);
    if (!entry)
        return fail(error.message);
    Md5Stream md5;
    QString reason;
    const bool copied = entry->streamData(
        [&](QByteArrayView chunk) {
            md5.add(chunk);
            if (target.write(chunk.data(), chunk.size()) == chunk.size())
                return true;
            reason = u"the copy could not be written: %1"_s.arg(target.errorString());
            return false;
        },
        &reason);
    if (!copied)
        return fail(reason);
    // The fingerprint is compared with the salted form of the md5 of all streamed bytes. This
    // happens only after every byte has gone to the target.
    if (saltedMd5StringFromDigest(md5.finish(), source.salt) != source.fingerprint)
        return fail(u"the stored bytes of \"%1\" no longer match their fingerprint"_s.arg(source.path));
    return true;
}

bool copyStoredData(const VelloraDocument &record, const QString &path, QString *errorString)
{
    return writeFileDurably(
        path, [&record](QIODevice &file, QString *reason) { return copyStoredData(record, file, reason); },
        errorString);
}

bool writePlainCopy(const PlainCopyJob &job, QString *errorString)
{
    const bool written = writeFileDurably(
        job.path,
        [&job](QIODevice &file, QString *reason) { return copyStoredData(job.source, file, reason); },
        errorString);
    // Removes whatever file stands at the path after a failed copy.
    if (!written)
        QFile::remove(job.path);
    return written;
}
