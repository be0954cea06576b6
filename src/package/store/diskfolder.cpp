/*
 * Lists, removes and flushes folder contents through descriptors, resolving each name relative to
 * an open parent folder. Removal walks the tree depth-first: it opens a folder beneath its parent,
 * lists its names, removes each child recursively and then unlinks the emptied folder. It stops at
 * the first failure and leaves errno set for the caller.
 */
#include "package/store/diskfolder.h"

#include "platform/filewrapper/beneathopen.h"
#include "platform/filewrapper/filewrapper.h"

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vellora::package::disk {

namespace {

bool removeTreeAt(int parentFd, const QByteArray &name, int depth)
{
    struct stat status
    {
    };
    if (::fstatat(parentFd, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(status.st_mode))
        return ::unlinkat(parentFd, name.constData(), 0) == 0 || errno == ENOENT;
    // The same bound as reading a tree: nothing we write nests deeper, and a hostile folder
    // must not exhaust the stack.
    if (depth >= FileWrapper::MaxReadDepth) {
        // ELOOP gives the caller a reason when the depth limit stops the removal.
        errno = ELOOP;
        return false;
    }
    beneath::FileDescriptor folder(beneath::open(parentFd, name, O_RDONLY | O_DIRECTORY));
    if (!folder.isValid())
        return false;
    const std::optional<QList<QByteArray>> names = listNames(folder.fd());
    if (!names)
        return false;
    // The first child that fails stops the walk, leaving the remaining children and this folder in
    // place.
    for (const QByteArray &child : *names) {
        if (!removeTreeAt(folder.fd(), child, depth + 1))
            return false;
    }
    // ENOENT is accepted here too, because the emptied folder may already have been removed.
    return ::unlinkat(parentFd, name.constData(), AT_REMOVEDIR) == 0 || errno == ENOENT;
}

} // namespace

std::optional<QList<QByteArray>> listNames(int folderFd)
{
    // fdopendir() takes the descriptor over, so it gets a copy.
    const int copy = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return std::nullopt;
    DIR *dir = ::fdopendir(copy);
    if (!dir) {
        // close() may overwrite errno, so the fdopendir() error is saved first and restored
        // afterwards.
        const int error = errno;
        ::close(copy);
        errno = error;
        return std::nullopt;
    }
    // The copy shares the read position with the original: start from the top.
    ::rewinddir(dir);
    QList<QByteArray> names;
    // readdir() returns null both at the end and on error; resetting errno before each call tells
    // the two apart.
    errno = 0;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
        errno = 0;
    }
    // closedir() may change errno, so the read error is saved before it runs.
    const int error = errno;
    ::closedir(dir);
    if (error != 0) {
        errno = error;
        return std::nullopt;
    }
    return names;
}

bool removeTree(int parentFd, const QByteArray &name)
{
    return removeTreeAt(parentFd, name, 0);
}

bool isFolderOrLink(int parentFd, const QByteArray &name)
{
    struct stat status
    {
    };
    return ::fstatat(parentFd, name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
           (S_ISDIR(status.st_mode) || S_ISLNK(status.st_mode));
}

bool syncFolder(int folderFd)
{
    return ::fsync(folderFd) == 0;
}

bool syncFileSystem(int fd)
{
    return ::syncfs(fd) == 0;
}

} // namespace vellora::package::disk
