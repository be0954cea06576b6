/*
 * Decides whether a record folder already under "Files" matches a record tree, so that a save can
 * skip rewriting it. compareRecordOnDisk() starts compareFolder(), which opens each entry beneath
 * its parent's descriptor, requires the same set of names, and recurses or hands files to
 * compareFile(). compareFile() checks type and size, then either recognises the node's own open
 * file by device and inode, or reopens the entry and compares bytes. Any doubt yields Missing, so
 * the record is written anew.
 */
#include "package/store/recordcomparison.h"

#include "package/store/diskfolder.h"

#include "platform/filewrapper/beneathopen.h"

#include <QFile>
#include <QSet>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vellora::package {

namespace {

// One MiB, so comparing a file of any size holds at most two such buffers.
constexpr qint64 CompareChunkSize = 1 << 20;

bool sameInode(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Reads exactly `size` bytes unless the file ends or fails first.
qint64 readFully(int fd, char *data, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t read = ::read(fd, data + done, static_cast<size_t>(size - done));
        // An interrupted read is retried rather than counted as the end of the file.
        if (read < 0 && errno == EINTR)
            continue;
        // Zero is end of file and a negative value is an error: either way the caller sees a short
        // count.
        if (read <= 0)
            break;
        done += read;
    }
    return done;
}

bool sameBytes(QIODevice &node, int diskFd, qint64 size)
{
    QByteArray expected(CompareChunkSize, Qt::Uninitialized);
    QByteArray actual(CompareChunkSize, Qt::Uninitialized);
    for (qint64 done = 0; done < size;) {
        const qint64 chunk = qMin(CompareChunkSize, size - done);
        // A short read on either side counts as a difference. A 2.5 MiB file is compared in chunks
        // of 1, 1 and 0.5 MiB.
        if (node.read(expected.data(), chunk) != chunk || readFully(diskFd, actual.data(), chunk) != chunk)
            return false;
        if (std::memcmp(expected.constData(), actual.constData(), static_cast<size_t>(chunk)) != 0)
            return false;
        done += chunk;
    }
    return true;
}

RecordOnDisk compareFile(int folderFd, const QByteArray &name, const FileWrapper &file)
{
    struct stat onDisk
    {
    };
    // With AT_SYMLINK_NOFOLLOW a symbolic link is not a regular file, so it gives Missing. A size
    // mismatch is decided without reading.
    if (::fstatat(folderFd, name.constData(), &onDisk, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(onDisk.st_mode) || onDisk.st_size != file.size())
        return RecordOnDisk::Missing;
    const std::unique_ptr<QIODevice> node = file.open();
    if (!node)
        return RecordOnDisk::Missing;
    // A node read from this package is that very file: nothing to compare, nothing to read.
    if (const auto *source = qobject_cast<const QFile *>(node.get())) {
        struct stat status
        {
        };
        // This applies only when the node is a QFile. If fstat() fails on its handle, the code
        // falls through to the byte comparison.
        if (::fstat(source->handle(), &status) == 0 && sameInode(status, onDisk))
            return RecordOnDisk::SameFiles;
    }
    // O_NONBLOCK: a FIFO swapped in since fstatat() must not block.
    beneath::FileDescriptor fd(beneath::open(folderFd, name, O_RDONLY | O_NONBLOCK));
    struct stat opened
    {
    };
    // The opened entry must be the inode that fstatat() saw. Otherwise a file swapped in meanwhile
    // would be compared in its place.
    if (!fd.isValid() || ::fstat(fd.fd(), &opened) != 0 || !sameInode(opened, onDisk))
        return RecordOnDisk::Missing;
    return sameBytes(*node, fd.fd(), file.size()) ? RecordOnDisk::SameBytes : RecordOnDisk::Missing;
}

RecordOnDisk compareFolder(int parentFd, const QByteArray &name, const FileWrapper &folder, int depth)
{
    // Trees deeper than the read limit are not walked; they are rewritten.
    if (depth >= FileWrapper::MaxReadDepth)
        return RecordOnDisk::Missing;
    beneath::FileDescriptor fd(beneath::open(parentFd, name, O_RDONLY | O_DIRECTORY));
    if (!fd.isValid())
        return RecordOnDisk::Missing;
    const std::optional<QList<QByteArray>> names = disk::listNames(fd.fd());
    // Equal counts plus every child found on disk make the name sets equal. An extra entry on disk
    // gives Missing.
    if (!names || names->size() != folder.children().size())
        return RecordOnDisk::Missing;
    const QSet<QByteArray> onDisk(names->cbegin(), names->cend());
    // The weakest answer of all children holds for the folder.
    RecordOnDisk result = RecordOnDisk::SameFiles;
    for (auto it = folder.children().cbegin(); it != folder.children().cend(); ++it) {
        const QByteArray childName = it.key().toUtf8();
        if (!onDisk.contains(childName))
            return RecordOnDisk::Missing;
        const FileWrapper &child = *it.value();
        const RecordOnDisk same = child.isDirectory() ? compareFolder(fd.fd(), childName, child, depth + 1)
                                                      : compareFile(fd.fd(), childName, child);
        if (same == RecordOnDisk::Missing)
            return RecordOnDisk::Missing;
        // This relies on the enum order Missing < SameBytes < SameFiles. For example, children
        // answering SameFiles and SameBytes make the folder SameBytes. An empty folder stays
        // SameFiles.
        result = qMin(result, same);
    }
    return result;
}

} // namespace

RecordOnDisk compareRecordOnDisk(int filesFd, const QByteArray &name, const FileWrapper &record)
{
    // A record that is not a folder never matches.
    return record.isDirectory() ? compareFolder(filesFd, name, record, 0) : RecordOnDisk::Missing;
}

} // namespace vellora::package
