#include "integrity/verification.h"

#include "localize/localizedstring.h"
#include "model/containerdata.h"
#include "model/storedentry.h"
#include "model/velloracontainer.h"
#include "model/velloradocument.h"
#include "model/velloragroup.h"
#include "package/databasefile.h"
#include "package/packageformat.h"
#include "values/dateformatters.h"
#include "package/recordfolders.h"
#include "values/md5.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

struct RecordCheck
{
    QString line;
    bool unreadable = false;
};

// The failure line of one record, or an empty text when its stored file is intact. The entry's
// bytes are hashed as they are read, so memory does not grow with the stored file's size.
RecordCheck checkRecord(const QString &packagePath, const QString &salt, const VelloraDocument &record)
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
            return {u"%1  %2\n\n"_s.arg(localizedString(u"INTEGRITY_LOG_MISSING_FAIL"_s), path)};
        case RecordFileError::Kind::Unreadable:
            return {u"%1  %2\n\n"_s.arg(localizedString(u"INTEGRITY_LOG_UNREADABLE_FAIL"_s), path), true};
        case RecordFileError::Kind::NotAnEntry:
            return {u"%1  %2\n\n"_s.arg(localizedString(u"INTEGRITY_LOG_CORRUPTED_FAIL"_s), path)};
        }
    }
    if (saltedMd5StringFromDigest(*digest, salt) != record.string())
        return {u"%1: %2\n\n"_s.arg(localizedString(u"INTEGRITY_LOG_CORRUPTED_FAIL"_s), path)};
    return {};
}

QString sealMismatchLines(const QList<SealMismatch> &mismatches)
{
    const DateTextFormatter dates = shortDateTimeFormatter();
    QString lines;
    for (const SealMismatch &mismatch : mismatches)
        lines += u"%1  %2  %3\n\n"_s.arg(localizedString(u"INTEGRITY_LOG_SEAL_MISMATCH_FOUND"_s),
                                         dates.format(mismatch.date), mismatch.host);
    return lines;
}

VelloraDocumentList recordsOf(const VelloraContainer &container)
{
    VelloraDocumentList records;
    for (const std::shared_ptr<VelloraGroup> &group : container.groups())
        records.append(group->documents());
    return records;
}

} // namespace

QString verdictKey(const VerificationReport &report)
{
    if (report.intact)
        return u"INTEGRITY_STRING_DATABASE_VALID"_s;
    if (report.damaged)
        return u"INTEGRITY_STRING_DATABASE_CORRUPT"_s;
    if (report.changedOutside)
        return u"INTEGRITY_STRING_CHANGED_OUTSIDE"_s;
    return u"INTEGRITY_STRING_UNREADABLE"_s;
}

VerificationReport verifyArchive(const vellora::FileWrapper::Pointer &database, const QString &salt,
                                 const QString &packagePath)
{
    VerificationReport report;
    const std::optional<QByteArray> bytes =
        database ? database->contents(nullptr, packageformat::maxDatabaseFileSize) : std::nullopt;
    if (!bytes) {
        report.unreadable = true;
        report.failureText = u"%1  %2\n\n"_s.arg(localizedString(u"INTEGRITY_LOG_UNREADABLE_FAIL"_s),
                                                 packageformat::databaseFileName);
        return report;
    }
    const std::optional<DatabaseFile> stored = decodeDatabaseFileInPlace(*bytes, nullptr);
    const auto databaseFails = [&report] {
        report.damaged = true;
        report.failureText += localizedString(u"INTEGRITY_LOG_DATABASE_FAIL"_s);
        return report;
    };
    if (!stored)
        return databaseFails();
    report.changedOutside = !stored->sealMismatches.isEmpty();
    report.failureText = sealMismatchLines(stored->sealMismatches);
    if (saltedMd5String(stored->companyData, salt) != stored->companyString)
        return databaseFails();
    // The files checked are those of the records the seal vouches for, not of any tree in memory.
    const std::shared_ptr<VelloraContainer> container = unarchiveContainerData(stored->companyData, nullptr);
    if (!container)
        return databaseFails();
    const VelloraDocumentList records = recordsOf(*container);

    // One worker per core, this thread among them. Records are taken one at a time from a shared
    // counter, so that one large file does not hold the others up, and each line goes to its
    // record's place, which keeps the record order. Each worker holds one chunk of a file at a time.
    std::vector<RecordCheck> checks(size_t(records.size()));
    std::atomic<qsizetype> next{0};
    const auto work = [&] {
        for (qsizetype i = next++; i < records.size(); i = next++)
            checks[size_t(i)] = checkRecord(packagePath, salt, *records.at(i));
    };
    {
        std::vector<std::jthread> helpers;
        const int cores = std::max(1, QThread::idealThreadCount());
        for (int i = 1; i < cores && i < records.size(); ++i)
            helpers.emplace_back(work);
        work();
    }
    for (const RecordCheck &check : checks) {
        report.failureText += check.line;
        report.unreadable = report.unreadable || check.unreadable;
        report.damaged = report.damaged || (!check.line.isEmpty() && !check.unreadable);
    }
    for (const QString &folder : unreferencedFoldersOnDisk(packagePath, records))
        report.notes.append(u"%1  %2/%3"_s.arg(localizedString(u"INTEGRITY_LOG_UNREFERENCED_NOTE"_s),
                                               packageformat::filesFolderName, folder));
    report.intact = report.failureText.isEmpty();
    return report;
}
