/*
 * Opens a record's package entry once, keeps its descriptor, and reads its values from the located
 * layout. open checks the file as a binary property list image and finds its values. streamData,
 * dataDigest and read then use pread at layout offsets, so they never depend on or move the file
 * position. A process-wide counter tallies the attempts to open.
 */
#include "model/storedentry.h"

#include "platform/filewrapper/beneathopen.h"
#include "platform/plist/bplistfileimage.h"
#include "values/md5.h"

#include <QFile>

#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr quint64 ChunkSize = quint64(1) << 20;
// Counts every call to open, successful or not. Relaxed ordering suffices for a plain tally.
std::atomic<quint64> entryOpens{0};

bool fail(QString *errorString, const QString &message)
{
    if (errorString)
        *errorString = message;
    return false;
}

} // namespace

StoredEntry::StoredEntry(std::unique_ptr<QIODevice> file, int fd, PackageEntryLayout layout)
    : m_file(std::move(file)), m_fd(fd), m_layout(layout)
{}

StoredEntry::~StoredEntry() = default;

quint64 StoredEntry::openCount()
{
    return entryOpens.load(std::memory_order_relaxed);
}

std::unique_ptr<StoredEntry> StoredEntry::open(const QString &packagePath, const QString &relativePath,
                                               RecordFileError *error)
{
    // Counted before any check, so failed opens are included.
    entryOpens.fetch_add(1, std::memory_order_relaxed);
    std::unique_ptr<QIODevice> device = openRecordFile(packagePath, relativePath, error);
    auto *file = qobject_cast<QFile *>(device.get());
    // A failed openRecordFile gives a null device, so the cast is null and its error is already
    // set.
    if (!file)
        return nullptr;
    // The descriptor stays owned by the QFile. The entry keeps that QFile in m_file so the
    // descriptor remains open for later preads.
    const int fd = file->handle();
    const auto refuse = [&](RecordFileError::Kind kind, const QString &reason) {
        if (error)
            *error = RecordFileError{kind, u"\"%1\": %2"_s.arg(relativePath, reason)};
        return nullptr;
    };
    QString reason;
    using vellora::plist::BinaryFileImage;
    // Any image failure other than Unreadable means the bytes are not a valid entry and is
    // reported as NotAnEntry.
    BinaryFileImage::Failure failure = BinaryFileImage::Failure::Malformed;
    const std::unique_ptr<BinaryFileImage> image = BinaryFileImage::read(fd, &reason, &failure);
    if (!image)
        return refuse(failure == BinaryFileImage::Failure::Unreadable ? RecordFileError::Kind::Unreadable
                                                                      : RecordFileError::Kind::NotAnEntry,
                      reason);
    const std::optional<PackageEntryLayout> layout = locatePackageEntry(image->bytes(), &reason);
    if (!layout)
        return refuse(RecordFileError::Kind::NotAnEntry, reason);
    // Read in order from start to end.
    static_cast<void>(
        ::posix_fadvise(fd, off_t(layout->data.offset), off_t(layout->data.size), POSIX_FADV_SEQUENTIAL));
    return std::unique_ptr<StoredEntry>(new StoredEntry(std::move(device), fd, *layout));
}

bool StoredEntry::streamData(const std::function<bool(QByteArrayView)> &take, QString *errorString) const
{
    // The buffer is at most 1 MiB and at least 1 byte. A 300-byte value gets a 300-byte buffer,
    // and an empty one gets a 1-byte buffer and no reads.
    QByteArray chunk(qsizetype(qMin(ChunkSize, qMax<quint64>(m_layout.data.size, 1))), Qt::Uninitialized);
    quint64 position = m_layout.data.offset;
    const quint64 end = m_layout.data.offset + m_layout.data.size;
    while (position < end) {
        const ssize_t got =
            ::pread(m_fd, chunk.data(), size_t(qMin(ChunkSize, end - position)), off_t(position));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return fail(errorString,
                        u"the stored file could not be read: %1"_s.arg(vellora::beneath::errorText(errno)));
        // pread returning 0 before the end means the file is now shorter than its layout says.
        if (got == 0)
            return fail(errorString, u"the stored file became shorter while it was read"_s);
        // A false from `take` stops the stream without setting a message. The callback supplies
        // its own.
        if (!take(QByteArrayView(chunk.constData(), got)))
            return false;
        position += quint64(got);
    }
    return true;
}

std::optional<QString> StoredEntry::dataDigest(QString *errorString) const
{
    Md5Stream md5;
    if (!streamData(
            [&md5](QByteArrayView chunk) {
                md5.add(chunk);
                return true;
            },
            errorString))
        return std::nullopt;
    return md5.finish();
}

std::optional<QByteArray> StoredEntry::read(const PackageEntryLayout::Range &range, quint64 maxSize,
                                            QString *errorString) const
{
    // The size is checked before allocation, so a large recorded range is refused without
    // allocating.
    if (range.size > maxSize) {
        fail(errorString, u"the value of %1 bytes is larger than %2 bytes"_s.arg(range.size).arg(maxSize));
        return std::nullopt;
    }
    QByteArray bytes(qsizetype(range.size), Qt::Uninitialized);
    quint64 done = 0;
    while (done < range.size) {
        const ssize_t got =
            ::pread(m_fd, bytes.data() + done, size_t(range.size - done), off_t(range.offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        // A zero read ends the loop with a failure just like an error, since the file is shorter
        // than the range.
        if (got <= 0) {
            fail(errorString, u"the stored file could not be read completely"_s);
            return std::nullopt;
        }
        done += quint64(got);
    }
    return bytes;
}
