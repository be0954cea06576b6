#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

// Folder operations on descriptors, for the package store. Names are single components resolved
// in the given folder; symbolic links are never followed.
namespace vellora::package::disk {

// The names in the folder, without "." and "..", or nullopt with errno set.
[[nodiscard]] std::optional<QList<QByteArray>> listNames(int folderFd);

// Removes `name` in `parentFd` and, for a folder, everything below it; a symbolic link is
// removed itself, never what it points to. A name that is already gone counts as removed.
// false with errno set otherwise.
[[nodiscard]] bool removeTree(int parentFd, const QByteArray &name);

// Whether `name` in `parentFd` is a folder or a symbolic link (to anything), not following it.
[[nodiscard]] bool isFolderOrLink(int parentFd, const QByteArray &name);

// fsync() on a folder: makes the names created, renamed and removed in it durable.
[[nodiscard]] bool syncFolder(int folderFd);

// syncfs() on the file system that holds `fd`: makes every file and folder written there durable
// at once, which costs one flush where flushing each file costs one per file. A write-back error
// since `fd` was opened fails it.
[[nodiscard]] bool syncFileSystem(int fd);

} // namespace vellora::package::disk
