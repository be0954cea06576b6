#pragma once

#include <QByteArrayView>
#include <QString>

// Writes the bytes to the path through a temporary file that is synced and renamed into place,
// then syncs the folder: afterwards the file holds either its old content or all of the new one.
// Every short write and every failed sync is a failure; errorString (if given) then says why.
[[nodiscard]] bool writeFileDurably(const QString &path, QByteArrayView bytes,
                                    QString *errorString = nullptr);

// Syncs the folder's entries (after a rename into it); false with the errno value in `error`.
[[nodiscard]] bool syncFolder(const QString &folder, int *error);
