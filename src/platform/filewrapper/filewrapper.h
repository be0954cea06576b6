#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QMap>
#include <QString>

#include <limits>
#include <memory>
#include <optional>

namespace vellora {

namespace beneath {
class FileDescriptor;
}

// A package folder held in memory: directory nodes with named children and regular-file nodes.
// Nodes are shared by reference, as the package code keeps pointers into the tree (the "Files"
// folder) while adding and removing children.
//
// A regular file read from disk is not loaded: the node remembers where it lies and reads it on
// demand through the folder that the tree was read from, so a package of many gigabytes costs
// only its listing. Reading from disk never follows a symbolic link, never leaves the folder and
// accepts nothing but folders and regular files.
class FileWrapper final
{
public:
    enum class Type { Directory, RegularFile };
    using Pointer = std::shared_ptr<FileWrapper>;

    // Folders nested deeper than this below the folder read are refused (a package nests two deep).
    static constexpr int MaxReadDepth = 32;

    [[nodiscard]] static Pointer directory();
    [[nodiscard]] static Pointer regularFile(QByteArray contents);
    // A regular file whose bytes are those of the file open at `fd`, typically an unnamed
    // temporary file (see createUnnamedFile()) that must not change any more. The node keeps the
    // file open. Writing the tree links that very file into place where the file system allows,
    // so that a large file is not copied again, and copies it otherwise; either way it is flushed
    // to disk first. nullptr and a message when `fd` is not a regular file.
    [[nodiscard]] static Pointer fileAt(std::shared_ptr<beneath::FileDescriptor> fd,
                                        QString *errorString = nullptr);
    // An unnamed file for writing in the folder at `folderPath` (O_TMPFILE), which vanishes when
    // its last descriptor is closed unless fileAt() and a tree write gave it a name; where the
    // folder or its file system offers none, one in the system's temporary folder. nullptr and a
    // message when no such file can be made.
    [[nodiscard]] static std::shared_ptr<beneath::FileDescriptor>
    createUnnamedFile(const QString &folderPath, QString *errorString = nullptr);
    // Reads the folder at `path` (which may itself be reached through a symbolic link) and
    // everything below it. nullptr and a message when anything below is a symbolic link, a FIFO,
    // a device or a socket, has a name that is not valid UTF-8, or cannot be read.
    [[nodiscard]] static Pointer readTree(const QString &path, QString *errorString = nullptr);

    [[nodiscard]] Type type() const noexcept { return m_type; }
    [[nodiscard]] bool isDirectory() const noexcept { return m_type == Type::Directory; }
    [[nodiscard]] bool isRegularFile() const noexcept { return m_type == Type::RegularFile; }

    // Directory nodes: children by name, sorted. Empty for a regular file.
    [[nodiscard]] const QMap<QString, Pointer> &children() const noexcept { return m_children; }
    [[nodiscard]] Pointer child(const QString &name) const { return m_children.value(name); }
    // Fails for a regular-file node, an invalid name (see isValidFileName), a name already taken,
    // a null child and a child that holds this node (which would make the tree a loop).
    [[nodiscard]] bool addChild(const QString &name, Pointer child, QString *errorString = nullptr);
    // The removed child, or nullptr when there was none of that name.
    Pointer removeChild(const QString &name);

    // Regular-file nodes: the size in bytes (as found when read from disk), whether the bytes
    // are held in memory, and the bytes themselves.
    [[nodiscard]] qint64 size() const noexcept { return m_size; }
    [[nodiscard]] bool isInMemory() const noexcept { return !m_source; }
    // Refuses a file larger than `maxSize` before reading it, and a file on disk whose size
    // changed since the tree was read.
    [[nodiscard]] std::optional<QByteArray>
    contents(QString *errorString = nullptr, qint64 maxSize = std::numeric_limits<qint64>::max()) const;
    // The bytes as a stream, for hashing or copying a large file without holding it in memory.
    [[nodiscard]] std::unique_ptr<QIODevice> open(QString *errorString = nullptr) const;

    // Who makes a written tree durable.
    enum class Flush {
        // Every file and folder is flushed (fsync), and the folder holding the new one.
        EachFile,
        // Nothing is flushed: the caller flushes the whole file system once (syncfs) after
        // writing many trees, which costs one flush instead of one per file.
        ByCaller,
    };

    // Writes this directory node and everything below it as a new folder at `path`, which must
    // not exist yet.
    [[nodiscard]] bool writeTree(const QString &path, QString *errorString = nullptr,
                                 Flush flush = Flush::EachFile) const;

private:
    // The file `relativePath` below the folder `root`, or with an empty path the file `root` itself.
    struct DiskSource
    {
        std::shared_ptr<beneath::FileDescriptor> root;
        QByteArray relativePath;
    };

    explicit FileWrapper(Type type) : m_type(type) {}

    [[nodiscard]] bool holds(const FileWrapper *node) const;
    [[nodiscard]] bool writeChildren(int directoryFd, const QString &where, Flush flush,
                                     QString *errorString) const;
    [[nodiscard]] bool writeFile(int fd, const QString &where, QString *errorString) const;
    enum class Link { Linked, CopyInstead, Failed };
    // Gives an open file source its name `name` in `directoryFd` by a hard link and flushes it
    // as `flush` says. CopyInstead (nothing made) when the file cannot be linked there.
    [[nodiscard]] Link linkInto(int directoryFd, const QByteArray &name, const QString &where, Flush flush,
                                QString *errorString) const;

    friend class TreeReader;

    Type m_type;
    QMap<QString, Pointer> m_children;
    QByteArray m_contents;
    qint64 m_size = 0;
    std::optional<DiskSource> m_source;
};

} // namespace vellora
