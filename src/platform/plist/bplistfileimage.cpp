/*
 * Loads a binary property list into an anonymous mapping the size of the file, reading in only
 * what parsing needs. The header and trailer come first so that BinaryObjects::open can check the
 * frame, then the offset table, then each object's header so that object() can parse it, and then
 * its payload. Large data payloads are never read, so their pages in the image stay zero and take
 * no memory. Failures of the system or disk are reported as Unreadable and all others as
 * Malformed.
 */
#include "platform/plist/bplistfileimage.h"

#include "platform/plist/bplistformat.h"

#include <cerrno>
#include <cstring>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace vellora::plist {

namespace {

bool fail(QString *errorString, const QString &message)
{
    if (errorString)
        *errorString = message;
    return false;
}

// Marker, count marker and an eight-byte count: the most an object's header takes.
constexpr quint64 MaxHeaderSize = 10;

} // namespace

BinaryFileImage::~BinaryFileImage()
{
    // Unmaps m_mappedSize, not m_size, because an empty file was still mapped with one byte.
    if (m_image)
        ::munmap(m_image, m_mappedSize);
}

QByteArrayView BinaryFileImage::bytes() const
{
    return QByteArrayView(reinterpret_cast<const char *>(m_image), qsizetype(m_size));
}

bool BinaryFileImage::isLeftOnDisk(const BinaryObjects::Object &data) const
{
    // These payloads are never read in by read(), so their bytes in the image stay zero.
    return data.type == Type::Data && data.count >= LargeData;
}

bool BinaryFileImage::readIn(int fd, quint64 position, quint64 length, QString *errorString)
{
    // Clamps to the file size: with m_size 100, position 90 and length 32, only 10 bytes are read.
    // A position past the end reads nothing.
    length = position < m_size ? qMin(length, m_size - position) : 0;
    // Loops over short reads and retries on EINTR. A read of 0 before the length is used up means
    // the file shrank since fstat.
    while (length > 0) {
        const ssize_t read = ::pread(fd, m_image + position, size_t(length), off_t(position));
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            return fail(errorString, u"the file could not be read: %1"_s.arg(
                                         QString::fromLocal8Bit(std::strerror(errno))));
        if (read == 0)
            return fail(errorString, u"the file became shorter while it was read"_s);
        position += quint64(read);
        length -= quint64(read);
    }
    return true;
}

std::unique_ptr<BinaryFileImage> BinaryFileImage::read(int fd, QString *errorString, Failure *failure)
{
    // Every failure but those of the disk is one of the file's form.
    const auto unreadable = [failure] {
        if (failure)
            *failure = Failure::Unreadable;
        return nullptr;
    };
    // Malformed by default; the unreadable lambda switches this to Unreadable for system and disk
    // failures only.
    if (failure)
        *failure = Failure::Malformed;
    struct stat status
    {
    };
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        fail(errorString, u"not a regular file"_s);
        return unreadable();
    }
    const quint64 size = quint64(status.st_size);
    std::unique_ptr<BinaryFileImage> image(new BinaryFileImage);
    // At least one byte, so that an empty file still has a mapping and fails in the frame check.
    image->m_mappedSize = qMax<quint64>(size, 1);
    image->m_size = size;
    // Untouched pages of an anonymous mapping take no memory: only what is read in counts.
    void *mapping = ::mmap(nullptr, image->m_mappedSize, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapping == MAP_FAILED) {
        fail(errorString, u"no room to map a file of %1 bytes"_s.arg(size));
        return unreadable();
    }
    image->m_image = static_cast<uchar *>(mapping);
    // A file shorter than the trailer reads it from offset 0, clamped to the file's size.
    if (!image->readIn(fd, 0, bplist::HeaderSize, errorString) ||
        !image->readIn(fd, size > quint64(bplist::TrailerSize) ? size - bplist::TrailerSize : 0,
                       bplist::TrailerSize, errorString))
        return unreadable();
    QString error;
    image->m_table = BinaryObjects::open(image->bytes(), &error);
    if (!image->m_table) {
        fail(errorString, error);
        return nullptr;
    }
    const BinaryObjects &table = *image->m_table;
    if (table.count() > MaxObjects) {
        fail(errorString, u"%1 objects, more than the %2 allowed"_s.arg(table.count()).arg(MaxObjects));
        return nullptr;
    }
    // The table fits the file exactly (checked by open()), so it ends where the trailer begins.
    const quint64 tableSize = table.count() * table.offsetSize();
    const quint64 tableOffset = size - bplist::TrailerSize - tableSize;
    if (!image->readIn(fd, tableOffset, tableSize, errorString))
        return unreadable();

    quint64 structure = quint64(bplist::HeaderSize + bplist::TrailerSize) + tableSize;
    // Reads each object's header and payload so that later lookups find their bytes in the image.
    for (quint64 i = 0; i < table.count(); ++i) {
        const quint64 position = table.offset(i);
        // Offsets outside the range from the end of the header up to the table are skipped here.
        if (position < quint64(bplist::HeaderSize) || position >= tableOffset)
            continue; // refused when the object is looked at
        // Up to MaxHeaderSize bytes, but never into the offset table.
        if (!image->readIn(fd, position, qMin(MaxHeaderSize, tableOffset - position), errorString))
            return unreadable();
        BinaryObjects::Object object;
        if (!table.object(i, object, nullptr) || image->isLeftOnDisk(object))
            continue;
        const quint64 length = table.payloadSize(object);
        // Header, trailer, table and every read payload are summed against MaxStructureBytes, so
        // the memory taken stays bounded whatever sizes the objects claim. A payload reached
        // through two offsets counts twice.
        structure += length;
        if (structure > MaxStructureBytes) {
            fail(errorString,
                 u"the objects besides large data take more than %1 bytes"_s.arg(MaxStructureBytes));
            return nullptr;
        }
        if (!image->readIn(fd, object.payload, length, errorString))
            return unreadable();
    }
    return image;
}

} // namespace vellora::plist
