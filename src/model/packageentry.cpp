#include "model/packageentry.h"

#include "platform/filewrapper/beneathopen.h"
#include "platform/filewrapper/filename.h"
#include "platform/keyed/keyedarchiver.h"
#include "platform/keyed/keyedunarchiver.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using vellora::keyed::Value;
namespace beneath = vellora::beneath;

namespace {

// Entries beyond this are not read into memory in one piece.
constexpr qint64 maxRecordFileSize = qint64(8) << 30;

bool fail(QString *errorString, const QString &message)
{
    if (errorString)
        *errorString = message;
    return false;
}

bool isRecordFilePath(const QString &relativePath, const QString &uniqueID, QString *errorString)
{
    const QStringList parts = relativePath.split(u'/');
    if (parts.size() != 3 || parts.at(0) != u"Files" || parts.at(1) != uniqueID)
        return fail(errorString, u"\"%1\" is not a file of the record's folder"_s.arg(relativePath));
    for (const QString &part : parts) {
        if (!vellora::isValidFileName(part, errorString))
            return false;
    }
    return true;
}

} // namespace

QByteArray encodePackageEntry(const PackageEntry &entry, QString *errorString)
{
    QList<vellora::keyed::Entry> entries{{u"data"_s, Value::data(entry.data)},
                                         {u"quickLook"_s, Value::data(entry.quickLook)}};
    if (entry.fileIcon)
        entries.append({u"fileIcon"_s, Value::data(*entry.fileIcon)});
    return vellora::keyed::archive(Value::dictionary(std::move(entries)), errorString);
}

std::optional<PackageEntry> decodePackageEntry(QByteArrayView bytes, QString *errorString)
{
    vellora::keyed::UnarchiveOptions options;
    const std::optional<Value> root = vellora::keyed::unarchive(bytes, options, errorString);
    if (!root)
        return std::nullopt;
    const Value *data = root->value(u"data");
    if (root->type() != Value::Type::Dictionary || !data || data->type() != Value::Type::Data) {
        fail(errorString, u"the entry holds no file bytes"_s);
        return std::nullopt;
    }
    PackageEntry entry;
    entry.data = data->toData();
    if (const Value *preview = root->value(u"quickLook"); preview && preview->type() == Value::Type::Data)
        entry.quickLook = preview->toData();
    if (const Value *icon = root->value(u"fileIcon"); icon && icon->type() == Value::Type::Data)
        entry.fileIcon = icon->toData();
    return entry;
}

std::optional<QByteArray> readRecordFile(const QString &packagePath, const QString &relativePath,
                                         const QString &uniqueID, QString *errorString)
{
    if (packagePath.isEmpty() || !isRecordFilePath(relativePath, uniqueID, errorString))
        return std::nullopt;
    const beneath::FileDescriptor package(
        ::open(QFile::encodeName(packagePath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!package.isValid()) {
        fail(errorString, beneath::errorText(errno));
        return std::nullopt;
    }
    // Non-blocking, so that a FIFO planted in the package cannot stall the open.
    const beneath::FileDescriptor file(
        beneath::open(package.fd(), relativePath.toUtf8(), O_RDONLY | O_NONBLOCK));
    struct stat status
    {
    };
    if (!file.isValid() || ::fstat(file.fd(), &status) != 0) {
        fail(errorString, beneath::errorText(errno));
        return std::nullopt;
    }
    if (!S_ISREG(status.st_mode) || status.st_size > maxRecordFileSize) {
        fail(errorString, u"\"%1\" is not a regular file of a readable size"_s.arg(relativePath));
        return std::nullopt;
    }
    QByteArray bytes(qsizetype(status.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(file.fd(), bytes.data() + done, size_t(bytes.size() - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            fail(errorString,
                 got < 0 ? beneath::errorText(errno) : u"the file became shorter while it was read"_s);
            return std::nullopt;
        }
        done += got;
    }
    return bytes;
}
