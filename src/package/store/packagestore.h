#pragma once

#include "platform/filewrapper/filewrapper.h"

#include <QString>

// The archive package on disk: the database file "Vellora.vlrdb" and the folder "Files" with one
// folder per record, named by the record's identifier.
namespace vellora::package {

// Reads the package folder at `packagePath` into a tree whose files stay on disk until asked for.
// Leftovers of an interrupted save, and entries of "Files" that are no folders, are left out of
// the tree; nothing on disk is changed (the next save removes the leftovers). nullptr and a
// message when the folder cannot be read, holds anything but folders and regular files, or holds
// no database file.
[[nodiscard]] FileWrapper::Pointer readPackage(const QString &packagePath, QString *errorString = nullptr);

// Saves `package` (a folder node with the regular file "Vellora.vlrdb" and the folder "Files",
// which holds one folder per record; other children are not part of a package and are not
// written) at `packagePath`, so that a crash or power loss at any moment leaves on disk either
// the package as it was or the new one:
//  - record folders that are not on disk in this package yet are written under temporary names
//    in the package folder, flushed all at once and renamed into "Files"; record folders already
//    there are left alone;
//  - then the database file is written under a temporary name, flushed and renamed over the old
//    one;
//  - only then are the folders of "Files" that `package` no longer lists removed, and the
//    leftovers of earlier saves; files in "Files" stay as they are.
// A new package is built under a temporary name beside `packagePath`, flushed and renamed into
// place. An existing folder that is not a package is refused and left unchanged. Saves of one
// package from several programs wait for each other.
//
// Returns the package as now on disk: the record folders that this save wrote come back as
// nodes that read their files from disk, so their bytes can leave memory. nullptr and a message
// naming the step and the cause on failure; the previous package is then left as it was, except
// that a failure to flush the package folder after the new database is in place may leave the
// new package behind.
[[nodiscard]] FileWrapper::Pointer writePackage(const FileWrapper::Pointer &package,
                                                const QString &packagePath, QString *errorString = nullptr);

} // namespace vellora::package
