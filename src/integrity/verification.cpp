#include "integrity/verification.h"

#include "localize/localizedstring.h"
#include "model/packageentry.h"
#include "model/recordfile.h"
#include "model/velloradocument.h"
#include "values/md5.h"

#include <QtConcurrent/QtConcurrentMap>

using namespace Qt::StringLiterals;

namespace {

// The failure line of one record, or an empty text when its stored file is intact.
QString checkRecord(const QString &packagePath, const QString &salt, const VelloraDocument &record)
{
    const QString path = record.path();
    RecordFileError error;
    const std::optional<QByteArray> bytes =
        readRecordFile(packagePath, path, std::numeric_limits<qint64>::max(), &error);
    if (!bytes) {
        const QString key = error.kind == RecordFileError::Kind::Missing ? u"INTEGRITY_LOG_MISSING_FAIL"_s
                                                                         : u"INTEGRITY_LOG_UNREADABLE_FAIL"_s;
        return u"%1  %2\n\n"_s.arg(localizedString(key), path);
    }
    const std::optional<PackageEntry> entry = decodePackageEntry(*bytes);
    if (!entry)
        return u"%1  %2\n\n"_s.arg(localizedString(u"INTEGRITY_LOG_CORRUPTED_FAIL"_s), path);
    if (saltedMd5String(entry->data, salt) != record.string())
        return u"%1: %2\n\n"_s.arg(localizedString(u"INTEGRITY_LOG_CORRUPTED_FAIL"_s), path);
    return {};
}

} // namespace

VerificationReport verifyArchive(const QString &sealedBytesDigest, const QString &companyString,
                                 const QString &salt, const QString &packagePath,
                                 const VelloraDocumentList &records)
{
    if (saltedMd5StringFromDigest(sealedBytesDigest, salt) != companyString)
        return {false, localizedString(u"INTEGRITY_LOG_DATABASE_FAIL"_s)};

    const QStringList lines = QtConcurrent::blockingMapped<QStringList>(
        records, [&](const std::shared_ptr<VelloraDocument> &record) {
            return checkRecord(packagePath, salt, *record);
        });
    const QString failures = lines.join(QString());
    return {failures.isEmpty(), failures};
}
