/*
 * Writes through QSaveFile, which fills a temporary file and renames it over the target on commit.
 * The steps run in order: fill, flush, fdatasync of the temporary file, commit, then fsync of the
 * folder. That way the data is on disk before the rename, and the rename is on disk before true is
 * returned. A failure before commit cancels the temporary file and leaves the target untouched.
 * Every failure becomes "Cannot write "<path>": <reason>".
 */
#include "platform/system/durablewrite.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Sets the optional message and always answers false, so callers can return its result directly.
bool fail(QString *errorString, const QString &path, const QString &reason)
{
    if (errorString)
        *errorString = u"Cannot write \"%1\": %2"_s.arg(path, reason);
    return false;
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

// File systems that cannot sync a folder say EINVAL; there is nothing more to do then.
bool syncFolder(const QString &folder, int *error)
{
    const int descriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        *error = errno;
        return false;
    }
    if (::fsync(descriptor) != 0 && errno != EINVAL) {
        *error = errno;
        ::close(descriptor);
        return false;
    }
    ::close(descriptor);
    return true;
}

bool writeFileDurably(const QString &path, QByteArrayView bytes, QString *errorString)
{
    return writeFileDurably(
        path,
        [bytes](QIODevice &file, QString *reason) {
            // QSaveFile commits a short write on a full disk, so every count is checked here.
            if (file.write(bytes.data(), bytes.size()) == bytes.size())
                return true;
            *reason = file.errorString();
            return false;
        },
        errorString);
}

bool writeFileDurably(const QString &path,
                      const std::function<bool(QIODevice &file, QString *errorString)> &fill,
                      QString *errorString)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(errorString, path, file.errorString());

    QString reason;
    if (!fill(file, &reason) || !file.flush()) {
        // A fill that failed without giving a reason, or a failed flush, is reported with the
        // device's own error string.
        if (reason.isEmpty())
            reason = file.errorString();
        file.cancelWriting();
        return fail(errorString, path, reason);
    }
    if (::fdatasync(file.handle()) != 0) {
        const int error = errno;
        file.cancelWriting();
        return fail(errorString, path, systemError(error));
    }
    if (!file.commit())
        return fail(errorString, path, file.errorString());

    // Once commit has succeeded the target already holds the new content, yet a failed folder sync
    // still makes the call answer false.
    int error = 0;
    if (!syncFolder(QFileInfo(path).absolutePath(), &error))
        return fail(errorString, path, systemError(error));
    return true;
}
