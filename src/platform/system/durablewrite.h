#pragma once

#include <QByteArrayView>
#include <QIODevice>
#include <QString>

#include <functional>

// Writes the bytes to the path through a temporary file that is synced and renamed into place,
// then syncs the folder: afterwards the file holds either its old content or all of the new one.
// Every short write and every failed sync is a failure; errorString (if given) then says why.
[[nodiscard]] bool writeFileDurably(const QString &path, QByteArrayView bytes,
                                    QString *errorString = nullptr);

// Syncs the folder's entries (after a rename into it); false with the errno value in `error`.
[[nodiscard]] bool syncFolder(const QString &folder, int *error);
// The same with the contents written by `fill` into the temporary file, for contents that are
// streamed rather than held; `fill` answers false (with a message) to abandon the file, and must
// check that every write took all its bytes.
[[nodiscard]] bool writeFileDurably(const QString &path,
                                    const std::function<bool(QIODevice &file, QString *errorString)> &fill,
                                    QString *errorString = nullptr);
