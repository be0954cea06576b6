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

// Where an entry's values lie in its bytes, so that they can be read, hashed or copied from the
// file without holding it.
struct PackageEntryLayout
{
    struct Range
    {
        quint64 offset = 0;
        quint64 size = 0;
    };
    Range data;
    std::optional<Range> quickLook;
    std::optional<Range> fileIcon;
};

// The layout of the entry in `bytes`, found through the property list's trailer, offset table and
// top object without touching the payloads: the frame, the root dictionary and the data objects
// are checked as the unarchiver checks them, values of other kinds are passed over. `bytes` may
// be an image of a file whose large payloads were left on disk.
std::optional<PackageEntryLayout> locatePackageEntry(QByteArrayView bytes, QString *errorString = nullptr);

// Writes the entry of the regular file open at `sourceFd` (read once from its current position
// to its end) to `targetFd`: the same bytes as encodePackageEntry(), with the file's bytes
// streamed through in chunks and hashed on the way; `digest` gets their md5String. Fails, with
// a message, when the source does not keep its size and modification time while it is read,
// so that a file changed during the import is never stored torn. `targetFailed` learns whether
// it was writing to `targetFd` that failed (a full disk), not reading the file.
[[nodiscard]] bool writePackageEntry(int sourceFd, const QByteArray &quickLook,
                                     const std::optional<QByteArray> &fileIcon, int targetFd, QString *digest,
                                     QString *errorString = nullptr, bool *targetFailed = nullptr);
