/*
 * Opens one record's stored file inside a package without leaving the package folder and without
 * following links, and can read it whole. openRecordFile checks the path's shape, then opens the
 * package, the record folder beneath it and finally the file, sorting each failure into Missing or
 * Unreadable. readRecordFile builds on it with a size limit.
 */
#include "model/recordfile.h"

#include "platform/filewrapper/beneathopen.h"
#include "platform/filewrapper/filename.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

std::nullptr_t fail(RecordFileError *error, RecordFileError::Kind kind, QString message)
{
    // The error is stored only when asked for. Returning nullptr lets every failure in
    // openRecordFile report and return in one statement.
    if (error)
        *error = RecordFileError{kind, std::move(message)};
    return nullptr;
}

// Errors that mean "no file of ours there" rather than "a file that failed".
bool meansMissing(int error)
{
    // These errno values are reported as Missing, and any other errno as Unreadable.
    return error == ENOENT || error == ENOTDIR || error == ELOOP || error == EXDEV;
}

} // namespace

std::unique_ptr<QIODevice> openRecordFile(const QString &packagePath, const QString &relativePath,
                                          RecordFileError *error)
{
    using Kind = RecordFileError::Kind;
    const QStringList parts = relativePath.split(u'/');
    // "Files/ABC/photo.jpg" splits into three parts and passes if both names are valid.
    // "Files/ABC" or "Files/ABC/sub/x" fail as Missing.
    if (parts.size() != 3 || parts[0] != u"Files" || !vellora::isValidFileName(parts[1]) ||
        !vellora::isValidFileName(parts[2]))
        return fail(error, Kind::Missing, u"\"%1\" is not the path of a record's file"_s.arg(relativePath));

    vellora::beneath::FileDescriptor package(
        ::open(QFile::encodeName(packagePath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!package.isValid())
        return fail(error, Kind::Unreadable,
                    u"The package \"%1\" could not be opened: %2"_s.arg(packagePath,
                                                                        vellora::beneath::errorText(errno)));
    // Only the folder is opened beneath the package descriptor. The file name is then looked up
    // relative to that folder.
    const QByteArray folderPath = (parts[0] + u'/' + parts[1]).toUtf8();
    vellora::beneath::FileDescriptor folder(
        vellora::beneath::open(package.fd(), folderPath, O_RDONLY | O_DIRECTORY));
    if (!folder.isValid()) {
        const int cause = errno;
        return fail(
            error, meansMissing(cause) ? Kind::Missing : Kind::Unreadable,
            u"\"%1\" could not be opened: %2"_s.arg(relativePath, vellora::beneath::errorText(cause)));
    }
    // Looked at before opening: opening a device can have effects of its own.
    const QByteArray name = parts[2].toUtf8();
    struct stat status
    {
    };
    // With AT_SYMLINK_NOFOLLOW, a link at the name is examined as a link. It then fails the
    // regular-file test below as Missing.
    if (::fstatat(folder.fd(), name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        const int cause = errno;
        return fail(
            error, meansMissing(cause) ? Kind::Missing : Kind::Unreadable,
            u"\"%1\" could not be examined: %2"_s.arg(relativePath, vellora::beneath::errorText(cause)));
    }
    if (!S_ISREG(status.st_mode))
        return fail(error, Kind::Missing, u"\"%1\" is not a regular file"_s.arg(relativePath));
    // O_NONBLOCK: should a FIFO have taken the file's place since, the open must not block.
    vellora::beneath::FileDescriptor fd(vellora::beneath::open(folder.fd(), name, O_RDONLY | O_NONBLOCK));
    if (!fd.isValid()) {
        const int cause = errno;
        return fail(
            error, meansMissing(cause) ? Kind::Missing : Kind::Unreadable,
            u"\"%1\" could not be opened: %2"_s.arg(relativePath, vellora::beneath::errorText(cause)));
    }
    // Repeated on the open descriptor because the name may have been replaced between fstatat and
    // open.
    if (::fstat(fd.fd(), &status) != 0)
        return fail(
            error, Kind::Unreadable,
            u"\"%1\" could not be examined: %2"_s.arg(relativePath, vellora::beneath::errorText(errno)));
    if (!S_ISREG(status.st_mode))
        return fail(error, Kind::Missing, u"\"%1\" is not a regular file"_s.arg(relativePath));
    auto file = std::make_unique<QFile>();
    // With AutoCloseHandle, the QFile closes the descriptor when it is destroyed.
    if (!file->open(fd.fd(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return fail(error, Kind::Unreadable,
                    u"\"%1\" could not be opened: %2"_s.arg(relativePath, file->errorString()));
    // The QFile owns the descriptor now.
    static_cast<void>(fd.release());
    return file;
}

std::optional<QByteArray> readRecordFile(const QString &packagePath, const QString &relativePath,
                                         qint64 maxSize, RecordFileError *error)
{
    using Kind = RecordFileError::Kind;
    const std::unique_ptr<QIODevice> device = openRecordFile(packagePath, relativePath, error);
    if (!device)
        return std::nullopt;
    // The size comes from the open device, so the limit is enforced before any buffer is
    // allocated.
    const qint64 size = device->size();
    if (size > maxSize) {
        fail(error, Kind::Unreadable, u"\"%1\" is larger than %2 bytes"_s.arg(relativePath).arg(maxSize));
        return std::nullopt;
    }
    QByteArray bytes(size, Qt::Uninitialized);
    qint64 done = 0;
    while (done < size) {
        const qint64 read = device->read(bytes.data() + done, size - done);
        // A zero or negative read before all `size` bytes are in fails as Unreadable. No partial
        // buffer is returned.
        if (read <= 0) {
            fail(error, Kind::Unreadable,
                 u"\"%1\" could not be read completely: %2"_s.arg(relativePath, device->errorString()));
            return std::nullopt;
        }
        done += read;
    }
    return bytes;
}
