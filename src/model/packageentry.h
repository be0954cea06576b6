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
