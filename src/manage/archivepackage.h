#pragma once

#include <QString>

// Whether `path` is an archive package: a folder named with the package extension, or one that
// holds an archive database under any name. Packages are never imported, not even as a folder.
bool isArchivePackage(const QString &path);
