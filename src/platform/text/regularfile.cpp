/*
 * Reads local files through POSIX calls so that only regular files are accepted. Each entry point
 * encodes the path with encodeLocalPath, stats or opens it, and checks S_ISREG. Errors are written
 * to errorString as the path followed by the system's message. openRegularFile passes its
 * descriptor on to a QFile, and readRegularFile reads into a buffer never larger than maxSize + 1
 * bytes.
 */
#include "platform/text/regularfile.h"

#include "platform/system/localpath.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace vellora::text {

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Owns a descriptor so that every return path closes it.
class Descriptor final
{
public:
    // A negative fd, as a failed ::open gives, is held but never closed.
    explicit Descriptor(int fd) noexcept : m_fd(fd) {}
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    [[nodiscard]] int get() const noexcept { return m_fd; }
    // The descriptor now belongs to someone else.
    void release() noexcept { m_fd = -1; }

private:
    int m_fd;
};

// fstat on the open descriptor checks the file that was actually opened, not whatever the path
// names by then.
std::optional<qint64> checkedSize(int fd, const QString &path, QString *errorString)
{
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0) {
        *errorString = path + u": "_s + systemError(errno);
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        *errorString = path + u": not a regular file"_s;
        return std::nullopt;
    }
    return qint64(info.st_size);
}

} // namespace

// Nothing is opened here: ::stat follows links and looks only at the type and size.
std::optional<qint64> regularFileSize(const QString &path, QString *errorString)
{
    const QByteArray encoded = encodeLocalPath(path);
    struct stat info
    {
    };
    if (::stat(encoded.constData(), &info) != 0) {
        *errorString = path + u": "_s + systemError(errno);
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        *errorString = path + u": not a regular file"_s;
        return std::nullopt;
    }
    return qint64(info.st_size);
}

bool openRegularFile(const QString &path, QFile &file, QString *errorString)
{
    const QByteArray encoded = encodeLocalPath(path);
    // With O_NONBLOCK, opening a FIFO that has no writer returns at once, and checkedSize then
    // refuses it.
    Descriptor descriptor(::open(encoded.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (descriptor.get() < 0) {
        *errorString = path + u": "_s + systemError(errno);
        return false;
    }
    if (!checkedSize(descriptor.get(), path, errorString))
        return false;
    // AutoCloseHandle makes the QFile close the descriptor, so release() below must run only after
    // this succeeds; on failure the Descriptor still closes it.
    if (!file.open(descriptor.get(), QIODevice::ReadOnly | QIODevice::Unbuffered,
                   QFileDevice::AutoCloseHandle)) {
        *errorString = path + u": "_s + file.errorString();
        return false;
    }
    descriptor.release();
    return true;
}

std::optional<QByteArray> readRegularFile(const QString &path, qint64 maxSize, QString *errorString)
{
    const QByteArray encoded = encodeLocalPath(path);
    const Descriptor file(::open(encoded.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.get() < 0) {
        *errorString = path + u": "_s + systemError(errno);
        return std::nullopt;
    }
    const std::optional<qint64> size = checkedSize(file.get(), path, errorString);
    if (!size)
        return std::nullopt;
    // This first check uses the size stat reports; the loop below catches a file that grew after
    // that.
    if (*size > maxSize) {
        *errorString = path + u": the file is larger than %1 bytes"_s.arg(maxSize);
        return std::nullopt;
    }

    QByteArray bytes;
    // Starts at the reported size; the file may shrink or grow while it is read.
    bytes.resize(*size);
    qint64 filled = 0;
    for (;;) {
        // One spare byte tells a file that grew past the limit from one that ends there.
        if (filled == bytes.size()) {
            if (filled > maxSize) {
                *errorString = path + u": the file is larger than %1 bytes"_s.arg(maxSize);
                return std::nullopt;
            }
            // Grows by doubling or by 4096 bytes, whichever is more, capped at maxSize + 1. With
            // maxSize 10000 and an empty start the buffer goes to 4096, 8192, then 10001. A file
            // of exactly 10000 bytes then reads 0 and ends; a 10001st byte fills the buffer and
            // fails the check above.
            bytes.resize(std::min(maxSize + 1, std::max<qint64>(filled * 2, filled + 4096)));
        }
        // read may return fewer bytes than asked, so the loop runs until it returns 0.
        const ssize_t got = ::read(file.get(), bytes.data() + filled, size_t(bytes.size() - filled));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            *errorString = path + u": "_s + systemError(errno);
            return std::nullopt;
        }
        if (got == 0)
            break;
        filled += got;
    }
    // Drops the unused spare and any room left by a file that shrank.
    bytes.truncate(filled);
    return bytes;
}

} // namespace vellora::text
