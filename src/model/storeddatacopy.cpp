#include "model/storeddatacopy.h"

#include "model/archivecontroller.h"
#include "model/storedentry.h"
#include "model/velloradocument.h"
#include "platform/system/durablewrite.h"
#include "values/md5.h"

using namespace Qt::StringLiterals;

bool copyStoredData(const VelloraDocument &record, QIODevice &target, QString *errorString)
{
    const auto fail = [errorString](const QString &message) {
        if (errorString)
            *errorString = message;
        return false;
    };
    const ArchiveController *archive = record.document();
    if (!archive)
        return fail(u"the record belongs to no archive"_s);
    RecordFileError error;
    const std::unique_ptr<StoredEntry> entry = record.storedEntry(&error);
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
    if (saltedMd5StringFromDigest(md5.finish(), archive->sealSalt()) != record.string())
        return fail(u"the stored bytes of \"%1\" no longer match their fingerprint"_s.arg(record.path()));
    return true;
}

bool copyStoredData(const VelloraDocument &record, const QString &path, QString *errorString)
{
    return writeFileDurably(
        path, [&record](QIODevice &file, QString *reason) { return copyStoredData(record, file, reason); },
        errorString);
}
