#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <limits>
#include <memory>
#include <optional>

// Reading one record's file from the package on disk, by the relative path the record keeps
// ("Files/<identifier>/<name>"). Nothing outside the package is ever opened: the path must be
// exactly those three components, and no symbolic link is followed on the way.

struct RecordFileError
{
    enum class Kind {
        // The path is not a record's path, or nothing readable lies there: no such file, a
        // symbolic link, a folder, a FIFO, a device.
        Missing,
        // A regular file is there but could not be read, or is larger than allowed.
        Unreadable,
        // A regular file is there and was read, but it is not a package entry.
        NotAnEntry,
    };
    Kind kind = Kind::Missing;
    QString message;
};

[[nodiscard]] std::unique_ptr<QIODevice>
openRecordFile(const QString &packagePath, const QString &relativePath, RecordFileError *error = nullptr);

// The whole file, refused before reading when it is larger than `maxSize`.
[[nodiscard]] std::optional<QByteArray> readRecordFile(const QString &packagePath,
                                                       const QString &relativePath,
                                                       qint64 maxSize = std::numeric_limits<qint64>::max(),
                                                       RecordFileError *error = nullptr);
