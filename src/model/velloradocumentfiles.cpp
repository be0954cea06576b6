// The record's derived values that reach the stored copy in the package and the plain copies
// outside it.
#include "model/velloradocument.h"

#include "localize/localizedstring.h"
#include "model/archivecontroller.h"
#include "model/recordfile.h"
#include "model/storeddatacopy.h"
#include "model/storedentry.h"
#include "model/vellorapreferences.h"
#include "platform/filewrapper/filename.h"
#include "platform/system/delayedfiletags.h"
#include "values/md5.h"
#include "values/objectdescription.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Empty when there is no archive or it was never saved; otherwise "p" and "d/ID/e" give
// "p/d/ID/e".
QString inPackage(const ArchiveController *archive, const QString &relativePath)
{
    if (!archive || archive->packagePath().isEmpty())
        return {};
    return archive->packagePath() + u'/' + relativePath;
}

// The plain copy's path in `folder`, named from name and extension (the name shortened when
// the whole is too long for a file name), or empty when they do not make one plain file name.
QString plainCopyPath(const VelloraDocument &record, const QString &folder)
{
    // The dot is added before fitting, so name "report" and extension "pdf" give "report.pdf"; the
    // dot is added even when the extension is empty.
    const QString extension = u"."_s + objectDescription(record.value(u"extension"));
    const QString fileName = vellora::fitFileName(objectDescription(record.value(u"name")), extension);
    // An empty folder means the support folder could not be made; callers read the empty path as
    // "no copy".
    if (folder.isEmpty() || !vellora::isValidFileName(fileName))
        return {};
    return folder + u'/' + fileName;
}

QString stateLine(bool valid)
{
    // Both lines share one layout, and only the mark and the localized state word differ.
    return valid ? u"\t%1:\t\t\t\u2713 (%2)\n"_s.arg(localizedString(u"LOG_STATE"_s),
                                                     localizedString(u"LOG_VALID"_s))
                 : u"\t%1:\t\t\t\u2717 (%2)\n"_s.arg(localizedString(u"LOG_STATE"_s),
                                                     localizedString(u"LOG_CORRUPTED"_s));
}

// The lines of the log text before the state line.
QString recordLines(const VelloraDocument &record)
{
    const std::optional<Date> added = record.dateAdded();
    // A missing or non-date dateAdded prints "(null)" instead of a date; the extension in the file
    // line is uppercased.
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

// Previews and icons are small; a larger value is not taken for one.
constexpr quint64 MaxPictureSize = 64 * 1024 * 1024;

// A file of the record's own folder, and only of its own: a path naming another record's folder
// is not followed.
bool isOwnRecordFile(const VelloraDocument &record, const QString &relativePath)
{
    const ArchiveController *archive = record.document();
    // The second path part must equal the record's identifier: "d/ID/e" yields "ID", so a path
    // into another record's folder, or any path in an unsaved archive, is refused.
    return archive && !archive->packagePath().isEmpty() &&
           relativePath.section(u'/', 1, 1) == record.uniqueID();
}

std::optional<QByteArray> readOwnRecordFile(const VelloraDocument &record, const QString &relativePath)
{
    if (!isOwnRecordFile(record, relativePath))
        return std::nullopt;
    return readRecordFile(record.document()->packagePath(), relativePath, MaxPictureSize);
}

} // namespace

// Only joins paths; unlike storedEntry, it neither checks the record's own folder nor looks at the
// disk.
QString VelloraDocument::fileURL() const
{
    return inPackage(document(), path());
}

QString VelloraDocument::imageURL() const
{
    return inPackage(document(), iconPath());
}

std::unique_ptr<StoredEntry> VelloraDocument::storedEntry(RecordFileError *error) const
{
    // Refused before any file is opened, and reported as Missing with the offending path in the
    // message.
    if (!isOwnRecordFile(*this, path())) {
        if (error)
            *error = RecordFileError{
                RecordFileError::Kind::Missing,
                u"\"%1\" is not a file of the record's own folder in a saved archive"_s.arg(path())};
        return nullptr;
    }
    return StoredEntry::open(document()->packagePath(), path(), error);
}

std::optional<QByteArray> VelloraDocument::fileData() const
{
    const std::unique_ptr<StoredEntry> entry = storedEntry();
    // No size limit applies to the data range, so the whole stored file is held in memory.
    return entry ? entry->read(entry->layout().data, std::numeric_limits<quint64>::max()) : std::nullopt;
}

bool VelloraDocument::isFileCorrupted() const
{
    const ArchiveController *archive = document();
    const std::unique_ptr<StoredEntry> entry = storedEntry();
    const std::optional<QString> digest = entry ? entry->dataDigest() : std::nullopt;
    // Corrupted when there is no archive, no readable entry or no digest, or when the digest
    // salted with the archive's seal salt differs from the stored fingerprint. Each call opens and
    // hashes the whole entry again.
    return !archive || !digest || saltedMd5StringFromDigest(*digest, archive->sealSalt()) != string();
}

RecordImage VelloraDocument::quickLook() const
{
    // The error image is chosen before the preview is read; a sound entry without a readable
    // preview falls back to the default icon.
    if (isFileCorrupted())
        return {u"Error"_s, {}};
    const std::optional<QByteArray> preview = storedPreview();
    return preview ? RecordImage{{}, *preview} : RecordImage{u"defaultFileIcon"_s, {}};
}

std::optional<QByteArray> VelloraDocument::storedPreview() const
{
    return readOwnRecordFile(*this, iconPath());
}

RecordImage VelloraDocument::fileIcon() const
{
    if (isFileCorrupted())
        return {u"Error"_s, {}};
    // The entry is opened a second time after the check; an icon is used only when the layout has
    // an icon range within MaxPictureSize.
    const std::unique_ptr<StoredEntry> entry = storedEntry();
    const std::optional<QByteArray> icon = entry && entry->layout().fileIcon
                                               ? entry->read(*entry->layout().fileIcon, MaxPictureSize)
                                               : std::nullopt;
    return icon ? RecordImage{{}, *icon} : RecordImage{u"defaultFileIcon"_s, {}};
}

QString VelloraDocument::logTextNew() const
{
    // Neither opens nor hashes the entry, so it costs no disk work.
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
    // The folder is created on each call; when that fails, the empty result makes every plain-copy
    // path empty as well.
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/Vellora"_s;
    return QDir().mkpath(folder) ? folder : QString();
}

QString VelloraDocument::previewItemURL() const
{
    const PlainCopyJob job = previewCopyJob();
    if (!job.path.isEmpty())
        (void)writePlainCopy(job);
    return job.path;
}

PlainCopyJob VelloraDocument::previewCopyJob() const
{
    // Previews share one flat folder, so two records with the same name and extension get the same
    // path.
    return {storedDataSource(*this), plainCopyPath(*this, applicationSupportDirectory())};
}

QString VelloraDocument::fileRepresentationPath() const
{
    // Each record has a folder of its own, so that a drag never hands over another record's file
    // of the same name; its own copy, once written whole, is reused.
    const QString identifier = uniqueID();
    const QString support = applicationSupportDirectory();
    // The identifier becomes a folder name, so it must itself be a valid file name.
    if (support.isEmpty() || !vellora::isValidFileName(identifier))
        return {};
    const QString folder = support + u'/' + identifier;
    const QString copy = QDir().mkpath(folder) ? plainCopyPath(*this, folder) : QString();
    // A copy that already exists is returned as it is, without comparing it against the stored
    // data.
    if (copy.isEmpty() || QFileInfo::exists(copy))
        return copy;
    if (!copyStoredData(*this, copy))
        return copy;

    // Tags are set later, only on a newly written copy, and only when the archive's preferences
    // ask for them; without an archive or preferences no tags are written.
    const ArchiveController *archive = document();
    const std::shared_ptr<VelloraPreferences> settings = archive ? archive->preferences() : nullptr;
    if (settings && settings->writeFinderTags())
        writeFileTagsLater(copy, tags());
    return copy;
}
