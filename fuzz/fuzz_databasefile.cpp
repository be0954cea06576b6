// Feeds arbitrary bytes to the readers of an archive's own files: the database file, the sealed
// container inside it and a record's package entry, read whole and read in place from a file.
// Whatever reads must survive a round trip, and both entry readers must find the same bytes.
#include "model/modelarchiving.h"
#include "model/packageentry.h"
#include "model/velloracontainer.h"
#include "package/databasefile.h"
#include "platform/keyed/keyedunarchiver.h"
#include "platform/plist/bplistfileimage.h"

#include <cstdint>
#include <cstdlib>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// An unnamed file in memory holding `bytes`, positioned at its start; -1 when none can be made.
int memoryFile(QByteArrayView bytes)
{
    const int fd = ::memfd_create("entry", MFD_CLOEXEC);
    if (fd < 0)
        return -1;
    if (::write(fd, bytes.data(), size_t(bytes.size())) != ssize_t(bytes.size()) ||
        ::lseek(fd, 0, SEEK_SET) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

QByteArrayView slice(QByteArrayView bytes, const PackageEntryLayout::Range &range)
{
    if (range.offset > quint64(bytes.size()) || range.size > quint64(bytes.size()) - range.offset)
        std::abort();
    return bytes.sliced(qsizetype(range.offset), qsizetype(range.size));
}

// The entry read in place from a file: its values lie inside the file and are the ones the
// whole-entry reader finds.
void checkInPlace(QByteArrayView bytes, const std::optional<PackageEntry> &whole)
{
    const int fd = memoryFile(bytes);
    if (fd < 0)
        return;
    if (const auto image = vellora::plist::BinaryFileImage::read(fd, nullptr)) {
        if (const std::optional<PackageEntryLayout> layout = locatePackageEntry(image->bytes())) {
            const QByteArrayView data = slice(bytes, layout->data);
            if (whole && data != whole->data)
                std::abort();
            if (layout->fileIcon && whole && whole->fileIcon &&
                slice(bytes, *layout->fileIcon) != *whole->fileIcon)
                std::abort();
        }
    }
    ::close(fd);
}

// The streamed writer makes the very bytes of the whole-entry writer.
void checkStreamedWriter(const PackageEntry &entry)
{
    const int source = memoryFile(entry.data);
    const int target = memoryFile({});
    if (source >= 0 && target >= 0) {
        if (!writePackageEntry(source, entry.quickLook, entry.fileIcon, target, nullptr, nullptr))
            std::abort();
        const QByteArray expected = encodePackageEntry(entry);
        QByteArray written(expected.size() + 1, '\0');
        if (::pread(target, written.data(), size_t(written.size()), 0) != ssize_t(expected.size()) ||
            written.first(expected.size()) != expected)
            std::abort();
    }
    if (source >= 0)
        ::close(source);
    if (target >= 0)
        ::close(target);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    if (const std::optional<DatabaseFile> database = decodeDatabaseFile(bytes, nullptr)) {
        const QByteArray again = encodeDatabaseFile(*database, nullptr);
        const std::optional<DatabaseFile> reread = decodeDatabaseFile(again, nullptr);
        if (!reread || reread->companyData != database->companyData || reread->host != database->host)
            std::abort();
    }

    if (const std::optional<vellora::keyed::Value> contents =
            vellora::keyed::unarchive(bytes, archiveUnarchiveOptions(), nullptr)) {
        if (const vellora::keyed::Value *container = contents->value(u"container")) {
            QString error;
            if (const auto restored = restoreContainer(*container, &error)) {
                if (!restoreContainer(archivedValue(*restored), &error))
                    std::abort();
            }
        }
    }

    const std::optional<PackageEntry> entry = decodePackageEntry(bytes);
    if (entry) {
        const std::optional<PackageEntry> reread = decodePackageEntry(encodePackageEntry(*entry));
        if (!reread || reread->data != entry->data || reread->fileIcon != entry->fileIcon)
            std::abort();
        checkStreamedWriter(*entry);
    }
    checkInPlace(bytes, entry);
    return 0;
}
