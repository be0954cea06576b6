/*
 * Reads one named entry out of a zip archive held in memory, using libzip. A buffer source wraps
 * the bytes, the archive is opened from it, and the entry is inflated in chunks into a growing
 * QByteArray. The custom deleters release the archive and the entry on every return path.
 */
#include "platform/text/zipentry.h"

#include <zip.h>

#include <algorithm>
#include <memory>

namespace vellora::text {

namespace {

struct ArchiveDeleter
{
    // zip_discard closes the archive without writing anything back to the source.
    void operator()(zip_t *archive) const { zip_discard(archive); }
};

struct EntryDeleter
{
    void operator()(zip_file_t *entry) const { zip_fclose(entry); }
};

} // namespace

std::optional<QByteArray> zipEntry(QByteArrayView zip, const char *name, qint64 maxSize)
{
    zip_error_t error;
    zip_error_init(&error);
    // The final 0 tells libzip not to free the buffer, so the source only borrows the caller's
    // bytes for the length of this call.
    zip_source_t *source = zip_source_buffer_create(zip.data(), zip_uint64_t(zip.size()), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        return std::nullopt;
    }
    const std::unique_ptr<zip_t, ArchiveDeleter> archive(zip_open_from_source(source, ZIP_RDONLY, &error));
    zip_error_fini(&error);
    if (!archive) {
        // Once zip_open_from_source succeeds, the archive owns the source; it is freed by hand
        // only on failure.
        zip_source_free(source);
        return std::nullopt;
    }
    const zip_int64_t index = zip_name_locate(archive.get(), name, 0);
    if (index < 0)
        return std::nullopt;
    zip_stat_t info;
    zip_stat_init(&info);
    if (zip_stat_index(archive.get(), zip_uint64_t(index), 0, &info) != 0)
        return std::nullopt;
    // A stated size over the limit is refused before any inflating. A size that is absent or small
    // still goes through the capped loop below.
    if ((info.valid & ZIP_STAT_SIZE) && info.size > zip_uint64_t(maxSize))
        return std::nullopt;
    const std::unique_ptr<zip_file_t, EntryDeleter> entry(
        zip_fopen_index(archive.get(), zip_uint64_t(index), 0));
    if (!entry)
        return std::nullopt;

    // The stated size may lie, so the buffer only grows as inflated bytes arrive, and one byte
    // past the limit is enough to refuse the entry.
    QByteArray bytes;
    constexpr qint64 Chunk = 64 * 1024;
    for (;;) {
        const qint64 filled = bytes.size();
        // Each read asks for at most one byte past the limit. With maxSize 100, the first request
        // is 101 bytes; a 150-byte entry returns 101 and is refused, while an 80-byte entry
        // returns 80, then 0 on the next read, and is kept.
        const qint64 wanted = std::min(Chunk, maxSize + 1 - filled);
        bytes.resize(filled + wanted);
        const zip_int64_t got = zip_fread(entry.get(), bytes.data() + filled, zip_uint64_t(wanted));
        if (got < 0)
            return std::nullopt;
        // The unused tail of the resized buffer is cut off, so bytes.size() always counts real
        // data only.
        bytes.truncate(filled + got);
        if (bytes.size() > maxSize)
            return std::nullopt;
        if (got == 0)
            return bytes;
    }
}

} // namespace vellora::text
