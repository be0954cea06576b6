#include "manage/recordbuilder.h"

#include "model/packageentry.h"
#include "model/velloradocument.h"
#include "model/velloragroup.h"
#include "model/vellorapreferences.h"
#include "package/document.h"
#include "platform/filewrapper/beneathopen.h"
#include "platform/filewrapper/filename.h"
#include "platform/filewrapper/filewrapper.h"
#include "platform/preview/filekind.h"
#include "platform/preview/previews.h"
#include "platform/system/filetags.h"
#include "platform/system/localpath.h"
#include "platform/text/contentstring.h"
#include "platform/text/regularfile.h"
#include "values/md5.h"
#include "values/stringconversions.h"

#include <QFileInfo>
#include <QGuiApplication>

using namespace Qt::StringLiterals;
using vellora::FileWrapper;

namespace {

bool fail(QString *errorString, const QString &message)
{
    if (errorString)
        *errorString = message;
    return false;
}

// The archive could not take the file's bytes, which were read.
bool failToStore(QString *errorString, ImportFailure *failure, const QString &message)
{
    if (failure)
        *failure = ImportFailure::NotStored;
    return fail(errorString, message);
}

qreal screenPixelRatio()
{
    const auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    return app ? app->devicePixelRatio() : 1.0;
}

// The file's name without its last extension, and that extension; a name that is all
// extension (".bashrc") keeps its whole name.
std::pair<QString, QString> nameAndExtension(const QFileInfo &file)
{
    const QString extension = file.suffix();
    const QString name = file.completeBaseName();
    if (name.isEmpty())
        return {file.fileName(), QString(u""_s)};
    return {name, extension};
}

// The preview beside the entry: its name with ".png" added, the name shortened when that would
// be too long for the file system, and never the entry's own name.
QString previewFileName(const QString &name)
{
    // A shortened name that ends in ".png" could come out as the name itself; it cannot end in
    // both "_.png" and "-.png".
    QString preview = vellora::fitFileName(name, u".png");
    if (preview == name)
        preview = vellora::fitFileName(name, u"_.png");
    if (preview == name)
        preview = vellora::fitFileName(name, u"-.png");
    return preview;
}

void setFileAttributes(VelloraDocument &record, const QFileInfo &file)
{
    if (!file.exists()) {
        record.setFileSize(QVariant());
        record.setFieldValue(VelloraDocument::ModificationDate, QVariant());
        record.setFieldValue(VelloraDocument::CreationDate, QVariant());
        return;
    }
    record.setFileSize(file.size());
    const QDateTime modified = file.lastModified();
    // File systems that keep no creation time give the modification time instead.
    const QDateTime created = file.birthTime().isValid() ? file.birthTime() : modified;
    if (const std::optional<Date> date = Date::fromDateTime(modified))
        record.setModificationDate(*date);
    if (const std::optional<Date> date = Date::fromDateTime(created))
        record.setCreationDate(*date);
}

} // namespace

std::shared_ptr<VelloraDocument> velloraForURL(Document &document, const QString &path,
                                               const std::shared_ptr<VelloraGroup> &currentGroup,
                                               QString *errorString, ImportFailure *failure)
{
    if (failure)
        *failure = ImportFailure::Unreadable;
    // Opened first: anything but a regular file (a FIFO, a device, a link to one) is refused
    // before a reader could block on it.
    QFile source;
    QString openError;
    if (!vellora::text::openRegularFile(path, source, &openError)) {
        fail(errorString, openError);
        return nullptr;
    }
    // A name that is not valid UTF-8 cannot go through Qt's file classes; the readers then reach
    // the file through the descriptor opened above, and the record shows the name as best it can.
    const QString readable = hasUndecodedBytes(path) ? u"/proc/self/fd/%1"_s.arg(source.handle()) : path;
    const std::shared_ptr<VelloraPreferences> settings = document.preferences();
    auto record = VelloraDocument::create();
    record->setParent(currentGroup.get());
    if (settings->autoLockDocuments())
        record->setIsLocked(true);

    const auto [name, extension] = nameAndExtension(QFileInfo(displayedPath(path)));
    record->setName(name);
    record->setTitle(name);
    record->setExtension(extension);
    // One look at the content tells the type for the kind, the preview and the icon.
    const QMimeType type = vellora::preview::mimeTypeForFile(readable);
    record->setFileKind(vellora::preview::fileKindForType(type));
    setFileAttributes(*record, QFileInfo(readable));
    if (settings->readFinderTags()) {
        const std::optional<QStringList> tags = readFileTags(readable);
        if (tags && !tags->isEmpty())
            record->setTags(record->tags() + *tags);
    }
    record->setContentString(vellora::text::contenStringFromURL(readable, extension));

    // Read once, in chunks: the same bytes are fingerprinted and streamed into the entry, which
    // goes to an unnamed file beside the package until a save gives it its place.
    const qreal pixelRatio = screenPixelRatio();
    const QByteArray quickLook = vellora::preview::quickLookFromURL(readable, type, pixelRatio);
    QString error;
    const std::shared_ptr<vellora::beneath::FileDescriptor> staged =
        FileWrapper::createUnnamedFile(document.packagePath(), &error);
    if (!staged) {
        failToStore(errorString, failure,
                    u"\"%1\" could not be archived: %2"_s.arg(displayedPath(path), error));
        return nullptr;
    }
    QString digest;
    bool targetFailed = false;
    if (!writePackageEntry(source.handle(), quickLook,
                           vellora::preview::fileIconFromURL(readable, type, pixelRatio), staged->fd(),
                           &digest, &error, &targetFailed)) {
        const QString message = u"\"%1\" could not be archived: %2"_s.arg(displayedPath(path), error);
        if (targetFailed)
            failToStore(errorString, failure, message);
        else
            fail(errorString, message);
        return nullptr;
    }
    record->setString(saltedMd5StringFromDigest(digest, document.sealSalt()));

    const QString previewName = previewFileName(name);
    const FileWrapper::Pointer entry = FileWrapper::fileAt(staged, &error);
    const FileWrapper::Pointer folder = FileWrapper::directory();
    if (!entry || !folder->addChild(name, entry, &error) ||
        !folder->addChild(previewName, FileWrapper::regularFile(quickLook), &error)) {
        failToStore(errorString, failure, error);
        return nullptr;
    }
    document.checkForFilesWrapper();
    if (!document.filesFileWrapper()->addChild(record->uniqueID(), folder, &error)) {
        failToStore(errorString, failure, error);
        return nullptr;
    }
    record->setPath(u"Files/%1/%2"_s.arg(record->uniqueID(), name));
    record->setIconPath(u"Files/%1/%2"_s.arg(record->uniqueID(), previewName));
    return record;
}

QString takeNextVoucherNumber(Document &document)
{
    const std::shared_ptr<VelloraPreferences> settings = document.preferences();
    const QVariant number = settings->value(u"voucherNumber");
    const QString voucher = nonNilString(settings->value(u"voucherPrefix").toString()) +
                            (number.isValid() ? QString::number(number.toLongLong()) : QString()) +
                            nonNilString(settings->value(u"voucherSuffix").toString());
    settings->setVoucherNumber(number.toLongLong() + 1);
    return voucher;
}
