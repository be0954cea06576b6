/*
 * Opens files beneath a directory descriptor through the Linux openat2 system call, refusing
 * symbolic links and paths that leave the directory. It also provides an owning descriptor type, a
 * loop that writes a whole buffer, and errno text for the file wrappers. open() retries only
 * interrupted or EAGAIN attempts, and writeAll() keeps writing until every byte is out.
 */
#include "platform/filewrapper/beneathopen.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace vellora::beneath {

FileDescriptor::~FileDescriptor()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool FileDescriptor::close() noexcept
{
    const int fd = m_fd;
    // The descriptor is cleared before close() runs, so the destructor never closes it a second
    // time, even when close() reports an error.
    m_fd = -1;
    // An object that holds no descriptor (-1) counts as closed successfully.
    return fd < 0 || ::close(fd) == 0;
}

int open(int directoryFd, const QByteArray &relativePath, int flags, unsigned mode)
{
    open_how how{};
    how.flags = static_cast<quint64>(flags | O_CLOEXEC | O_NOCTTY);
    how.mode = mode;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
    // EAGAIN: a concurrent rename kept the kernel from proving that ".." stays beneath; retrying
    // a few times is what the manual suggests.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const long fd = ::syscall(SYS_openat2, directoryFd, relativePath.constData(), &how, sizeof how);
        if (fd >= 0)
            return static_cast<int>(fd);
        // Only EINTR and EAGAIN are retried. After 16 such failures the last errno is left in
        // place for the caller.
        if (errno != EINTR && errno != EAGAIN)
            return -1;
    }
    return -1;
}

bool writeAll(int fd, const char *data, qint64 size, QString *errorString)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(size));
        if (written < 0 && errno == EINTR)
            continue;
        // A write of zero bytes is treated as failure so that the loop cannot spin forever.
        if (written <= 0) {
            if (errorString)
                *errorString = written < 0 ? errorText(errno) : u"nothing could be written"_s;
            return false;
        }
        // For example, with size 10, a write of 4 bytes leaves 6 to write, starting at data + 4.
        data += written;
        size -= written;
    }
    return true;
}

QString errorText(int error)
{
    return QString::fromLocal8Bit(::strerror(error));
}

} // namespace vellora::beneath
