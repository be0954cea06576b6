#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// A file's tags, kept the freedesktop way in the extended attribute "user.xdg.tags" as a
// comma-separated list (read and written by the desktop's file managers).

// The tags in their order; empty when the file has none, nullopt when they cannot be read.
std::optional<QStringList> readFileTags(const QString &path, QString *errorString = nullptr);

// Sets the file's tags to `tags` (an empty list removes the attribute). Commas inside a tag
// would split it on reading, so they are written as spaces.
[[nodiscard]] bool writeFileTags(const QString &path, const QStringList &tags, QString *errorString = nullptr);
