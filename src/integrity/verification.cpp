#include "integrity/verification.h"

#include "localize/localizedstring.h"
#include "model/recordfile.h"
#include "model/storedentry.h"
#include "model/velloradocument.h"
#include "package/packageformat.h"
#include "package/recordfolders.h"
#include "values/md5.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The failure line of one record, or an empty text when its stored file is intact. The entry's
// bytes are hashed as they are read, so memory does not grow with the stored file's size.
QString checkRecord(const QString &packagePath, const QString &salt, const VelloraDocument &record)
{
    const QString path = record.path();
    RecordFileError error;
    const std::unique_ptr<StoredEntry> entry = StoredEntry::open(packagePath, path, &error);
    std::optional<QString> digest;
    if (entry) {
        QString reason;
        digest = entry->dataDigest(&reason);
        if (!digest)
            error = RecordFileError{RecordFileError::Kind::Unreadable, reason};
    }
    if (!digest) {
        switch (error.kind) {
        case RecordFileError::Kind::Missing:
            return u"%1  %2\n\n"_s.arg(localizedString(u"INTEGRITY_LOG_MISSING_FAIL"_s), path);
        case RecordFileError::Kind::Unreadable:
            return u"%1  %2\n\n"_s.arg(localizedString(u"INTEGRITY_LOG_UNREADABLE_FAIL"_s), path);
        case RecordFileError::Kind::NotAnEntry:
            return u"%1  %2\n\n"_s.arg(localizedString(u"INTEGRITY_LOG_CORRUPTED_FAIL"_s), path);
        }
    }
    if (saltedMd5StringFromDigest(*digest, salt) != record.string())
        return u"%1: %2\n\n"_s.arg(localizedString(u"INTEGRITY_LOG_CORRUPTED_FAIL"_s), path);
    return {};
}

} // namespace

VerificationReport verifyArchive(const QString &sealedBytesDigest, const QString &companyString,
                                 const QString &salt, const QString &packagePath,
                                 const VelloraDocumentList &records)
{
    if (saltedMd5StringFromDigest(sealedBytesDigest, salt) != companyString)
        return {false, localizedString(u"INTEGRITY_LOG_DATABASE_FAIL"_s), {}};

    // One worker per core, this thread among them. Records are taken one at a time from a shared
    // counter, so that one large file does not hold the others up, and each line goes to its
    // record's place, which keeps the record order. Each worker holds one chunk of a file at a time.
    std::vector<QString> lines(size_t(records.size()));
    std::atomic<qsizetype> next{0};
    const auto work = [&] {
        for (qsizetype i = next++; i < records.size(); i = next++)
            lines[size_t(i)] = checkRecord(packagePath, salt, *records.at(i));
    };
    {
        std::vector<std::jthread> helpers;
        const int cores = std::max(1, QThread::idealThreadCount());
        for (int i = 1; i < cores && i < records.size(); ++i)
            helpers.emplace_back(work);
        work();
    }
    QString failures;
    for (const QString &line : lines)
        failures += line;
    QStringList notes;
    for (const QString &folder : unreferencedFoldersOnDisk(packagePath, records))
        notes.append(u"%1  %2/%3"_s.arg(localizedString(u"INTEGRITY_LOG_UNREFERENCED_NOTE"_s),
                                        packageformat::filesFolderName, folder));
    return {failures.isEmpty(), failures, notes};
}
