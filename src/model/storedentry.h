#pragma once

#include "model/packageentry.h"
#include "model/recordfile.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace vellora::plist {
class BinaryFileImage;
}

// A record's package entry opened on disk: its layout is found from the file's structure alone
// and its values are read, hashed or copied by their positions in chunks, so that memory stays
// bounded whatever the stored file's size.
class StoredEntry final
{
public:
    // nullptr and the reason when no readable file lies at the record's path (Missing,
    // Unreadable) or the file is not a package entry (NotAnEntry).
    [[nodiscard]] static std::unique_ptr<StoredEntry>
    open(const QString &packagePath, const QString &relativePath, RecordFileError *error = nullptr);
    // How many times this process has tried to open a package entry: lists that paint a screen
    // of records are to try none, which the benchmarks check.
    [[nodiscard]] static quint64 openCount();
    ~StoredEntry();
    StoredEntry(const StoredEntry &) = delete;
    StoredEntry &operator=(const StoredEntry &) = delete;

    [[nodiscard]] const PackageEntryLayout &layout() const { return m_layout; }

    // Hands the stored file's bytes to `take` chunk by chunk, in order; false with a message when
    // reading fails or `take` answers false (having set the message).
    [[nodiscard]] bool streamData(const std::function<bool(QByteArrayView)> &take,
                                  QString *errorString) const;
    // md5String of the stored file's bytes, or nullopt and a message when they cannot be read.
    [[nodiscard]] std::optional<QString> dataDigest(QString *errorString = nullptr) const;
    // The bytes of one value, refused when larger than `maxSize`.
    [[nodiscard]] std::optional<QByteArray> read(const PackageEntryLayout::Range &range, quint64 maxSize,
                                                 QString *errorString = nullptr) const;

private:
    StoredEntry(std::unique_ptr<QIODevice> file, int fd, PackageEntryLayout layout);

    std::unique_ptr<QIODevice> m_file;
    int m_fd;
    PackageEntryLayout m_layout;
};
