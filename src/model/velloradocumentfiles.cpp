// The record's derived values that reach the stored copy in the package and the plain copies
// outside it.
#include "model/velloradocument.h"

#include "localize/localizedstring.h"
#include "model/archivecontroller.h"
#include "model/packageentry.h"
#include "model/recordfile.h"
#include "model/vellorapreferences.h"
#include "platform/filewrapper/filename.h"
#include "platform/system/delayedfiletags.h"
#include "platform/system/durablewrite.h"
#include "values/md5.h"
#include "values/objectdescription.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

QString inPackage(const ArchiveController *archive, const QString &relativePath)
{
    if (!archive || archive->packagePath().isEmpty())
        return {};
    return archive->packagePath() + u'/' + relativePath;
}

// The plain copy's path in the application-support folder, or empty when name and extension do
// not make one plain file name there.
QString plainCopyPath(const VelloraDocument &record)
{
    const QString fileName = u"%1.%2"_s.arg(objectDescription(record.value(u"name")),
                                            objectDescription(record.value(u"extension")));
    if (!vellora::isValidFileName(fileName))
        return {};
    const QString folder = VelloraDocument::applicationSupportDirectory();
    return folder.isEmpty() ? QString() : folder + u'/' + fileName;
}

QString stateLine(bool valid)
{
    return valid ? u"\t%1:\t\t\t\u2713 (%2)\n"_s.arg(localizedString(u"LOG_STATE"_s),
                                                     localizedString(u"LOG_VALID"_s))
                 : u"\t%1:\t\t\t\u2717 (%2)\n"_s.arg(localizedString(u"LOG_STATE"_s),
                                                     localizedString(u"LOG_CORRUPTED"_s));
}

// The lines of the log text before the state line.
QString recordLines(const VelloraDocument &record)
{
    const std::optional<Date> added = record.dateAdded();
    return u"\tID:\t\t\t%1\n"_s.arg(objectDescription(record.value(u"uniqueID"))) +
           u"\t%1:\t\t%2\n"_s.arg(localizedString(u"LOG_ADDED"_s),
                                  added ? VelloraDocument::shortDateFormatter().format(*added)
                                        : u"(null)"_s) +
           u"\t%1:\t\t\t%2\n"_s.arg(localizedString(u"LOG_SLIP"_s),
                                    objectDescription(record.value(u"slipNumber"))) +
           u"\t%1:\t\t\t%2 (%3)\n"_s.arg(localizedString(u"LOG_FILE"_s),
                                         objectDescription(record.value(u"name")),
                                         objectDescription(record.value(u"extension")).toUpper());
}

// A file of the record's own folder, and only of its own: a path naming another record's folder
// is not followed.
std::optional<QByteArray> readOwnRecordFile(const VelloraDocument &record, const QString &relativePath)
{
    const ArchiveController *archive = record.document();
    if (!archive || archive->packagePath().isEmpty() || relativePath.section(u'/', 1, 1) != record.uniqueID())
        return std::nullopt;
    return readRecordFile(archive->packagePath(), relativePath);
}

} // namespace

QString VelloraDocument::fileURL() const
{
    return inPackage(document(), path());
}

QString VelloraDocument::imageURL() const
{
    return inPackage(document(), iconPath());
}

std::optional<QByteArray> VelloraDocument::fileData() const
{
    const std::optional<QByteArray> bytes = readOwnRecordFile(*this, path());
    const std::optional<PackageEntry> entry = bytes ? decodePackageEntry(*bytes) : std::nullopt;
    return entry ? std::optional<QByteArray>(entry->data) : std::nullopt;
}

bool VelloraDocument::isFingerprintOf(QByteArrayView data) const
{
    const ArchiveController *archive = document();
    return archive && saltedMd5String(data, archive->sealSalt()) == string();
}

bool VelloraDocument::isFileCorrupted() const
{
    const std::optional<QByteArray> bytes = fileData();
    return !bytes || !isFingerprintOf(*bytes);
}

RecordImage VelloraDocument::quickLook() const
{
    if (isFileCorrupted())
        return {u"Error"_s, {}};
    const std::optional<QByteArray> preview = readOwnRecordFile(*this, iconPath());
    return preview ? RecordImage{{}, *preview} : RecordImage{u"defaultFileIcon"_s, {}};
}

RecordImage VelloraDocument::fileIcon() const
{
    if (isFileCorrupted())
        return {u"Error"_s, {}};
    const std::optional<QByteArray> bytes = readOwnRecordFile(*this, path());
    const std::optional<PackageEntry> entry = bytes ? decodePackageEntry(*bytes) : std::nullopt;
    return entry && entry->fileIcon ? RecordImage{{}, *entry->fileIcon}
                                    : RecordImage{u"defaultFileIcon"_s, {}};
}

QString VelloraDocument::logTextNew() const
{
    return recordLines(*this) + stateLine(true);
}

QString VelloraDocument::logText() const
{
    return recordLines(*this) + stateLine(!isFileCorrupted());
}

DateTextFormatter VelloraDocument::shortDateFormatter()
{
    return ::shortDateFormatter();
}

QString VelloraDocument::applicationSupportDirectory()
{
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/Vellora"_s;
    return QDir().mkpath(folder) ? folder : QString();
}

QString VelloraDocument::previewItemURL() const
{
    const QString copy = plainCopyPath(*this);
    if (copy.isEmpty())
        return {};
    if (const std::optional<QByteArray> bytes = fileData())
        (void)writeFileDurably(copy, *bytes);
    return copy;
}

QString VelloraDocument::fileRepresentationPath() const
{
    const QString copy = plainCopyPath(*this);
    if (copy.isEmpty() || QFileInfo::exists(copy))
        return copy;
    const std::optional<QByteArray> bytes = fileData();
    if (!bytes || !writeFileDurably(copy, *bytes))
        return copy;

    const ArchiveController *archive = document();
    const std::shared_ptr<VelloraPreferences> settings = archive ? archive->preferences() : nullptr;
    if (settings && settings->writeFinderTags())
        writeFileTagsLater(copy, tags());
    return copy;
}
