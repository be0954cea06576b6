/*
 * Reads a folder into a FileWrapper tree and writes such a tree out as a new folder. readTree()
 * opens the root, and TreeReader walks it with fstatat() and beneath::open(); regular files become
 * nodes that share the root descriptor and keep only their relative path. open() and contents()
 * later reopen such a file beneath that root and check that its type and size still match.
 * writeTree() creates the folder, writeChildren() recreates each entry beneath the parent's
 * descriptor, and linkInto() hard-links fileAt() files or falls back to copying with writeFile().
 * syncAndClose() applies the chosen Flush policy.
 */
#include "platform/filewrapper/filewrapper.h"

#include "platform/filewrapper/beneathopen.h"
#include "platform/filewrapper/filename.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryFile>

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace vellora {

namespace {

using beneath::FileDescriptor;

// writeFile() copies through a fixed buffer of this size, so a large file is never held whole in
// memory.
constexpr qint64 CopyChunkSize = 1 << 20;

bool fail(QString *errorString, QString message)
{
    if (errorString)
        *errorString = std::move(message);
    return false;
}

// Opening this path, or linking from it with AT_SYMLINK_FOLLOW, reaches the open file itself, even
// one with no name.
QString procPath(int fd)
{
    return u"/proc/self/fd/%1"_s.arg(fd);
}

// Builds the path shown in messages; an empty folder stands for the root. For example, ("", "a")
// gives "a" and ("a", "b") gives "a/b".
QString joined(const QString &folder, const QString &name)
{
    return folder.isEmpty() ? name : folder + u'/' + name;
}

// Why opening below the package failed, in words that name the real cause.
QString openFailure(int error)
{
    // These are the two errno values beneath::open() uses for a symbolic link and for a path
    // leaving the folder.
    switch (error) {
    case ELOOP:
        return u"is a symbolic link or lies behind one"_s;
    case EXDEV:
        return u"lies outside the folder"_s;
    default:
        return beneath::errorText(error);
    }
}

bool syncAndClose(FileDescriptor &fd, const QString &where, FileWrapper::Flush flush, QString *errorString)
{
    // Only EachFile calls fsync(). A close() error is reported under both policies, since it can
    // carry a delayed write failure.
    if (flush == FileWrapper::Flush::EachFile && ::fsync(fd.fd()) != 0)
        return fail(errorString,
                    u"\"%1\" could not be flushed to disk: %2"_s.arg(where, beneath::errorText(errno)));
    if (!fd.close())
        return fail(errorString, u"\"%1\" could not be closed: %2"_s.arg(where, beneath::errorText(errno)));
    return true;
}

} // namespace

// Lists a folder through descriptors opened beneath the root, classifying every entry without
// following it; regular files become nodes that read their bytes later.
class TreeReader
{
public:
    // The root is shared so that every file node built from it keeps the descriptor open.
    explicit TreeReader(std::shared_ptr<FileDescriptor> root) : m_root(std::move(root)) {}

    FileWrapper::Pointer readDirectory(int fd, const QString &where, const QByteArray &relativePath,
                                       int depth)
    {
        // All names are read and the stream is closed before recursing, so only the descriptors
        // along the current chain of folders stay open.
        std::optional<QList<QByteArray>> names = listNames(fd, where);
        if (!names)
            return nullptr;
        FileWrapper::Pointer directory = FileWrapper::directory();
        for (const QByteArray &encodedName : *names) {
            // A stateless decoder is made per name, so an invalid byte cannot carry over into the
            // next name. Any name that does not decode fails the whole read rather than being
            // skipped.
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString name = decoder(encodedName);
            QString reason;
            if (decoder.hasError())
                return failed(u"a name in \"%1\" is not valid UTF-8"_s.arg(where.isEmpty() ? u"."_s : where));
            const QString shown = joined(where, name);
            // Applies the same name rules as addChild(), so a tree read from disk satisfies them
            // too.
            if (!isValidFileName(name, &reason))
                return failed(u"\"%1\": %2"_s.arg(shown, reason));
            // This is the raw path relative to the root, which open() uses later to reopen the
            // file beneath m_root.
            const QByteArray childPath =
                relativePath.isEmpty() ? encodedName : relativePath + '/' + encodedName;
            FileWrapper::Pointer child = readEntry(fd, encodedName, shown, childPath, depth);
            if (!child)
                return nullptr;
            // As a friend, the reader fills children directly; the name was already validated
            // above.
            directory->m_children.insert(name, std::move(child));
        }
        return directory;
    }

    [[nodiscard]] const QString &error() const { return m_error; }

private:
    // Returns nullptr so that callers can return it as a Pointer.
    std::nullptr_t failed(QString message)
    {
        m_error = std::move(message);
        return nullptr;
    }

    std::optional<QList<QByteArray>> listNames(int fd, const QString &where)
    {
        // fdopendir() takes the descriptor over, so it gets a copy.
        const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        DIR *dir = copy >= 0 ? ::fdopendir(copy) : nullptr;
        if (!dir) {
            // errno is saved before close() can overwrite it.
            const int error = errno;
            if (copy >= 0)
                ::close(copy);
            failed(u"\"%1\" could not be listed: %2"_s.arg(where, beneath::errorText(error)));
            return std::nullopt;
        }
        QList<QByteArray> names;
        // readdir() returns null both at the end and on an error, and only errno tells the two
        // apart, so it is reset before each call.
        errno = 0;
        while (const dirent *entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..")
                names.append(name);
            errno = 0;
        }
        const int error = errno;
        ::closedir(dir);
        if (error != 0) {
            failed(u"\"%1\" could not be listed: %2"_s.arg(where, beneath::errorText(error)));
            return std::nullopt;
        }
        return names;
    }

    FileWrapper::Pointer readEntry(int parentFd, const QByteArray &name, const QString &shown,
                                   const QByteArray &relativePath, int depth)
    {
        struct stat status
        {
        };
        // AT_SYMLINK_NOFOLLOW describes a link itself, so the check below catches it instead of
        // following it.
        if (::fstatat(parentFd, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            return failed(u"\"%1\" could not be examined: %2"_s.arg(shown, beneath::errorText(errno)));
        if (S_ISLNK(status.st_mode))
            return failed(u"\"%1\" is a symbolic link"_s.arg(shown));
        // Only the size and location are recorded. The size is compared again when the file is
        // opened, to detect a change.
        if (S_ISREG(status.st_mode)) {
            FileWrapper::Pointer file(new FileWrapper(FileWrapper::Type::RegularFile));
            file->m_size = status.st_size;
            file->m_source = FileWrapper::DiskSource{m_root, relativePath};
            return file;
        }
        if (!S_ISDIR(status.st_mode))
            return failed(u"\"%1\" is not a regular file or a folder"_s.arg(shown));
        // The root's entries are checked at depth 0, so folders checked at depths 0 to 31 pass,
        // allowing 32 nested levels below the root; the 33rd nested folder is refused.
        if (depth >= FileWrapper::MaxReadDepth)
            return failed(
                u"\"%1\" is nested deeper than %2 folders"_s.arg(shown).arg(FileWrapper::MaxReadDepth));
        // Opened beneath the parent, so a folder swapped for a link since fstatat() is refused.
        FileDescriptor child(beneath::open(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW));
        if (!child.isValid())
            return failed(u"\"%1\" %2"_s.arg(shown, openFailure(errno)));
        // The child descriptor closes once this returns. File nodes do not need it, since they
        // reopen their files through m_root.
        return readDirectory(child.fd(), shown, relativePath, depth + 1);
    }

    std::shared_ptr<FileDescriptor> m_root;
    QString m_error;
};

FileWrapper::Pointer FileWrapper::directory()
{
    return Pointer(new FileWrapper(Type::Directory));
}

FileWrapper::Pointer FileWrapper::regularFile(QByteArray contents)
{
    Pointer file(new FileWrapper(Type::RegularFile));
    file->m_size = contents.size();
    file->m_contents = std::move(contents);
    return file;
}

FileWrapper::Pointer FileWrapper::fileAt(std::shared_ptr<FileDescriptor> fd, QString *errorString)
{
    struct stat status
    {
    };
    if (!fd || !fd->isValid() || ::fstat(fd->fd(), &status) != 0 || !S_ISREG(status.st_mode)) {
        fail(errorString, u"not an open regular file"_s);
        return nullptr;
    }
    Pointer file(new FileWrapper(Type::RegularFile));
    file->m_size = status.st_size;
    // An empty relative path marks the descriptor itself as the file; open() and linkInto() test
    // for this.
    file->m_source = DiskSource{std::move(fd), QByteArray()};
    return file;
}

std::shared_ptr<FileDescriptor> FileWrapper::createUnnamedFile(const QString &folderPath,
                                                               QString *errorString)
{
    // Keeps the errno of the last failed attempt for the message.
    int cause = 0;
    // Tries the given folder first and then the system's temporary folder; an empty folderPath is
    // skipped.
    for (const QString &folder : {folderPath, QDir::tempPath()}) {
        if (folder.isEmpty())
            continue;
        auto fd = std::make_shared<FileDescriptor>(
            ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0644));
        if (fd->isValid())
            return fd;
        cause = errno;
    }
    // A file system without unnamed files: a named one, unnamed at once.
    QTemporaryFile named(QDir::tempPath() + u"/vellora-XXXXXX"_s);
    if (named.open()) {
        // The descriptor is duplicated because QTemporaryFile closes its own handle.
        auto fd = std::make_shared<FileDescriptor>(::fcntl(named.handle(), F_DUPFD_CLOEXEC, 0));
        if (fd->isValid())
            return fd;
        cause = errno;
    }
    fail(errorString, u"no temporary file could be made: %1"_s.arg(beneath::errorText(cause)));
    return nullptr;
}

FileWrapper::Pointer FileWrapper::readTree(const QString &path, QString *errorString)
{
    // The root path is opened with plain open(), so a link in `path` itself is followed; only what
    // lies below goes through beneath::open().
    auto root = std::make_shared<FileDescriptor>(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!root->isValid()) {
        fail(errorString,
             u"\"%1\" could not be opened as a folder: %2"_s.arg(path, beneath::errorText(errno)));
        return nullptr;
    }
    TreeReader reader(root);
    Pointer tree = reader.readDirectory(root->fd(), QString(), QByteArray(), 0);
    if (!tree)
        fail(errorString, u"\"%1\": %2"_s.arg(path, reader.error()));
    return tree;
}

// Depth-first search over the whole subtree. addChild() relies on it to refuse loops.
bool FileWrapper::holds(const FileWrapper *node) const
{
    if (this == node)
        return true;
    for (const Pointer &child : m_children) {
        if (child->holds(node))
            return true;
    }
    return false;
}

bool FileWrapper::addChild(const QString &name, Pointer child, QString *errorString)
{
    if (!isDirectory())
        return fail(errorString, u"\"%1\" cannot be added to a regular file"_s.arg(name));
    QString reason;
    if (!isValidFileName(name, &reason))
        return fail(errorString, reason);
    if (!child)
        return fail(errorString, u"\"%1\" has no node"_s.arg(name));
    // A name that is already taken is refused, never replaced.
    if (m_children.contains(name))
        return fail(errorString, u"\"%1\" already exists"_s.arg(name));
    // Refuses adding a node that contains this directory, or this directory itself, as its child.
    if (child->holds(this))
        return fail(errorString, u"\"%1\" would contain itself"_s.arg(name));
    m_children.insert(name, std::move(child));
    return true;
}

FileWrapper::Pointer FileWrapper::removeChild(const QString &name)
{
    // QMap::take() returns a null Pointer when the name is absent.
    return m_children.take(name);
}

std::unique_ptr<QIODevice> FileWrapper::open(QString *errorString) const
{
    if (!isRegularFile()) {
        fail(errorString, u"a folder has no contents"_s);
        return nullptr;
    }
    // In-memory bytes are served from a read-only buffer.
    if (!m_source) {
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(m_contents);
        buffer->open(QIODevice::ReadOnly);
        return buffer;
    }
    const bool isOpenFile = m_source->relativePath.isEmpty();
    const QString shown = isOpenFile ? u"the temporary file"_s : QString::fromUtf8(m_source->relativePath);
    // The descriptor's own entry in /proc opens the file anew, with a file position of its own.
    // O_NONBLOCK: a FIFO put in the file's place must not block the open.
    FileDescriptor fd(
        isOpenFile
            ? ::open(QFile::encodeName(procPath(m_source->root->fd())).constData(), O_RDONLY | O_CLOEXEC)
            : beneath::open(m_source->root->fd(), m_source->relativePath, O_RDONLY | O_NONBLOCK));
    if (!fd.isValid()) {
        fail(errorString, u"\"%1\" %2"_s.arg(shown, openFailure(errno)));
        return nullptr;
    }
    struct stat status
    {
    };
    if (::fstat(fd.fd(), &status) != 0) {
        fail(errorString, u"\"%1\" could not be examined: %2"_s.arg(shown, beneath::errorText(errno)));
        return nullptr;
    }
    // The path may have been swapped for something else since it was listed, so the type is
    // checked again on the open descriptor.
    if (!S_ISREG(status.st_mode)) {
        fail(errorString, u"\"%1\" is no longer a regular file"_s.arg(shown));
        return nullptr;
    }
    // A file that grew or shrank since it was listed is refused, rather than read short or in
    // part.
    if (status.st_size != m_size) {
        fail(errorString, u"\"%1\" changed size since it was listed (%2 bytes, was %3)"_s.arg(shown)
                              .arg(status.st_size)
                              .arg(m_size));
        return nullptr;
    }
    auto file = std::make_unique<QFile>();
    // With AutoCloseHandle, the QFile closes the descriptor itself, so `fd` must give it up below.
    if (!file->open(fd.fd(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        fail(errorString, u"\"%1\" could not be opened: %2"_s.arg(shown, file->errorString()));
        return nullptr;
    }
    // The QFile owns the descriptor now.
    static_cast<void>(fd.release());
    return file;
}

std::optional<QByteArray> FileWrapper::contents(QString *errorString, qint64 maxSize) const
{
    // The size is checked against the listed size before anything is read, so an oversized file on
    // disk costs no reading. A directory node goes on to open(), which refuses it.
    if (isRegularFile() && m_size > maxSize) {
        fail(errorString, u"the file is larger than %1 bytes"_s.arg(maxSize));
        return std::nullopt;
    }
    if (isRegularFile() && !m_source)
        return m_contents;
    std::unique_ptr<QIODevice> device = open(errorString);
    if (!device)
        return std::nullopt;
    // The buffer is sized from the listed size; open() has already refused a file whose size
    // differs.
    QByteArray bytes(m_size, Qt::Uninitialized);
    qint64 done = 0;
    while (done < m_size) {
        const qint64 read = device->read(bytes.data() + done, m_size - done);
        // A read of zero bytes before m_size means the file shrank after open() checked it.
        if (read <= 0) {
            fail(errorString,
                 u"\"%1\" could not be read completely"_s.arg(QString::fromUtf8(m_source->relativePath)));
            return std::nullopt;
        }
        done += read;
    }
    return bytes;
}

bool FileWrapper::writeFile(int fd, const QString &where, QString *errorString) const
{
    QString reason;
    // In-memory bytes are written in one go, while disk sources are streamed in chunks.
    if (!m_source) {
        if (!beneath::writeAll(fd, m_contents.constData(), m_contents.size(), &reason))
            return fail(errorString, u"\"%1\" could not be written: %2"_s.arg(where, reason));
        return true;
    }
    std::unique_ptr<QIODevice> source = open(errorString);
    if (!source)
        return false;
    QByteArray chunk(CopyChunkSize, Qt::Uninitialized);
    qint64 copied = 0;
    while (copied < m_size) {
        // The last chunk reads only what is left. For example, 2.5 MiB is copied as 1 MiB, 1 MiB
        // and 0.5 MiB.
        const qint64 read = source->read(chunk.data(), qMin(CopyChunkSize, m_size - copied));
        if (read <= 0)
            return fail(errorString, u"\"%1\" could not be read completely"_s.arg(
                                         QString::fromUtf8(m_source->relativePath)));
        if (!beneath::writeAll(fd, chunk.constData(), read, &reason))
            return fail(errorString, u"\"%1\" could not be written: %2"_s.arg(where, reason));
        copied += read;
    }
    return true;
}

FileWrapper::Link FileWrapper::linkInto(int directoryFd, const QByteArray &name, const QString &where,
                                        Flush flush, QString *errorString) const
{
    // Only fileAt() nodes, whose relative path is empty, are linked; files from readTree() are
    // always copied.
    if (!m_source || !m_source->relativePath.isEmpty())
        return Link::CopyInstead;
    // A file that changed size is left to the copy, which refuses it.
    const int fd = m_source->root->fd();
    struct stat status
    {
    };
    if (::fstat(fd, &status) != 0 || status.st_size != m_size)
        return Link::CopyInstead;
    // Another file system, or one without links: the bytes are copied.
    if (::linkat(AT_FDCWD, QFile::encodeName(procPath(fd)).constData(), directoryFd, name.constData(),
                 AT_SYMLINK_FOLLOW) != 0)
        return Link::CopyInstead;
    // With ByCaller the link is not reopened, since nothing is flushed here.
    if (flush == Flush::ByCaller)
        return Link::Linked;
    // Flushed under its new name, as a copied file is, before the folder holding it is. A failed
    // flush fails the write: after it, the bytes in memory may no longer be those on disk.
    FileDescriptor linked(beneath::open(directoryFd, name, O_RDONLY | O_NOFOLLOW));
    if (!linked.isValid()) {
        fail(errorString, u"\"%1\" %2"_s.arg(where, openFailure(errno)));
        return Link::Failed;
    }
    return syncAndClose(linked, where, flush, errorString) ? Link::Linked : Link::Failed;
}

// Children are written in QMap order, which is sorted by name.
bool FileWrapper::writeChildren(int directoryFd, const QString &where, Flush flush,
                                QString *errorString) const
{
    for (auto it = m_children.cbegin(); it != m_children.cend(); ++it) {
        const QString shown = joined(where, it.key());
        const QByteArray name = it.key().toUtf8();
        const FileWrapper &child = *it.value();
        if (child.isDirectory()) {
            // mkdirat() fails on an existing name, so nothing is overwritten.
            if (::mkdirat(directoryFd, name.constData(), 0755) != 0)
                return fail(errorString,
                            u"\"%1\" could not be created: %2"_s.arg(shown, beneath::errorText(errno)));
            // O_NOFOLLOW beneath the parent refuses a link put in place of the folder after
            // mkdirat().
            FileDescriptor fd(beneath::open(directoryFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW));
            if (!fd.isValid())
                return fail(errorString, u"\"%1\" %2"_s.arg(shown, openFailure(errno)));
            // A folder is flushed only after everything in it has been written and flushed.
            if (!child.writeChildren(fd.fd(), shown, flush, errorString) ||
                !syncAndClose(fd, shown, flush, errorString))
                return false;
        } else if (const Link link = child.linkInto(directoryFd, name, shown, flush, errorString);
                   link == Link::Failed) {
            return false;
        } else if (link == Link::CopyInstead) {
            FileDescriptor fd(
                beneath::open(directoryFd, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0644));
            if (!fd.isValid())
                return fail(errorString, u"\"%1\" could not be created: %2"_s.arg(shown, openFailure(errno)));
            if (!child.writeFile(fd.fd(), shown, errorString) || !syncAndClose(fd, shown, flush, errorString))
                return false;
        }
    }
    return true;
}

bool FileWrapper::writeTree(const QString &path, QString *errorString, Flush flush) const
{
    if (!isDirectory())
        return fail(errorString, u"only a folder can be written as a tree"_s);
    const QByteArray encoded = QFile::encodeName(path);
    // mkdir() fails if `path` already exists, which enforces the rule that it must not.
    if (::mkdir(encoded.constData(), 0755) != 0)
        return fail(errorString, u"\"%1\" could not be created: %2"_s.arg(path, beneath::errorText(errno)));
    // O_NOFOLLOW refuses a link put in place of the new folder after mkdir().
    FileDescriptor fd(::open(encoded.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.isValid())
        return fail(errorString, u"\"%1\" could not be opened: %2"_s.arg(path, beneath::errorText(errno)));
    if (!writeChildren(fd.fd(), path, flush, errorString) || !syncAndClose(fd, path, flush, errorString))
        return false;
    if (flush == Flush::ByCaller)
        return true;
    // The new folder's own entry lives in its parent.
    const QString parentPath = QFileInfo(path).absolutePath();
    FileDescriptor parent(
        ::open(QFile::encodeName(parentPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent.isValid())
        return fail(errorString,
                    u"\"%1\" could not be opened: %2"_s.arg(parentPath, beneath::errorText(errno)));
    // Flushing the parent makes the new folder's own entry durable.
    return syncAndClose(parent, parentPath, flush, errorString);
}

} // namespace vellora
