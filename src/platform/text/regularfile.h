#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <optional>

namespace vellora::text {

// The size of the regular file at path (links followed). Anything else — a folder, a FIFO, a
// device, a missing file — gives nullopt and a message.
[[nodiscard]] std::optional<qint64> regularFileSize(const QString &path, QString *errorString);

// The bytes of the regular file at path when it holds at most maxSize bytes. Opens without
// blocking, so a FIFO or device cannot hang the caller, and never reads past maxSize even
// while the file grows.
[[nodiscard]] std::optional<QByteArray> readRegularFile(const QString &path, qint64 maxSize,
                                                        QString *errorString);

// Opens the regular file at path for unbuffered reading into `file`. Opens without blocking, so
// that a FIFO or device is refused rather than waited on.
[[nodiscard]] bool openRegularFile(const QString &path, QFile &file, QString *errorString);

} // namespace vellora::text
