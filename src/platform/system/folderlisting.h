#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The paths of a folder's own entries (no descent into subfolders), in the order in which the
// file system returns them, leaving out hidden entries (names starting with a dot). nullopt
// and the system's reason when the folder cannot be read, for example because it is gone. Names
// that are not valid UTF-8 are kept as decodeLocalPath() holds them.
[[nodiscard]] std::optional<QStringList> folderEntries(const QString &folder, QString *errorString);
