#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

namespace storetest {

// Everything below `folder` (never following symbolic links): relative path → what is there,
// the bytes of a file, "<folder>", "<link to …>" or "<other>". Two equal snapshots mean that
// nothing changed.
[[nodiscard]] QMap<QString, QByteArray> snapshot(const QString &folder);

// The inode of a path, not following a symbolic link; 0 when there is nothing.
[[nodiscard]] quint64 inodeOf(const QString &path);

} // namespace storetest
