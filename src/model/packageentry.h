#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// A record's package entry: the keyed archive of {"data": the file's bytes, "quickLook": the
// preview as PNG, "fileIcon": the icon picture}, stored at "Files/<uniqueID>/<name>".
struct PackageEntry
{
    QByteArray data;
    QByteArray quickLook;
    std::optional<QByteArray> fileIcon;
};

// The keyed-archive bytes of an entry.
QByteArray encodePackageEntry(const PackageEntry &entry, QString *errorString = nullptr);
std::optional<PackageEntry> decodePackageEntry(QByteArrayView bytes, QString *errorString = nullptr);

// Reads a file of a record's folder: `relativePath` must be exactly "Files/<uniqueID>/<file>"
// with the record's own identifier and a plain file name. Nothing outside the package is read:
// a path of another shape, a symbolic link anywhere on the way, and anything but a regular file
// give nullopt and a message.
std::optional<QByteArray> readRecordFile(const QString &packagePath, const QString &relativePath,
                                         const QString &uniqueID, QString *errorString = nullptr);
