/*
 * Builds, parses and writes the keyed archive that holds one record's file bytes, its preview and
 * an optional icon. encodePackageEntry and decodePackageEntry turn a whole entry into bytes in
 * memory and back. locatePackageEntry walks the binary property list only far enough to learn
 * where each data payload lies. writePackageEntry joins the two: it encodes an entry with empty
 * data and locates that empty data object. It then streams the source file into its place,
 * shifting every later object and rewriting the offset table and trailer to match.
 */
#include "model/packageentry.h"

#include "platform/filewrapper/beneathopen.h"
#include "platform/keyed/archivereader.h"
#include "platform/keyed/keyedarchiver.h"
#include "platform/keyed/keyedunarchiver.h"
#include "platform/plist/bplistformat.h"
#include "platform/plist/bplistobjects.h"
#include "platform/plist/bplistoutput.h"
#include "values/md5.h"

#include <cerrno>
#include <cstring>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using vellora::keyed::Value;

namespace {

bool fail(QString *errorString, const QString &message)
{
    // The message is stored only when the caller passed a pointer. Returning false lets a caller
    // report and return in one statement.
    if (errorString)
        *errorString = message;
    return false;
}

} // namespace

QByteArray encodePackageEntry(const PackageEntry &entry, QString *errorString)
{
    // "data" and "quickLook" are always written, even when empty, while "fileIcon" is added only
    // when the entry has one.
    QList<vellora::keyed::Entry> entries{{u"data"_s, Value::data(entry.data)},
                                         {u"quickLook"_s, Value::data(entry.quickLook)}};
    if (entry.fileIcon)
        entries.append({u"fileIcon"_s, Value::data(*entry.fileIcon)});
    return vellora::keyed::archive(Value::dictionary(std::move(entries)), errorString);
}

std::optional<PackageEntry> decodePackageEntry(QByteArrayView bytes, QString *errorString)
{
    vellora::keyed::UnarchiveOptions options;
    const std::optional<Value> root = vellora::keyed::unarchive(bytes, options, errorString);
    if (!root)
        return std::nullopt;
    const Value *data = root->value(u"data");
    // A missing or non-data "data" value rejects the whole entry. A missing or mistyped
    // "quickLook" or "fileIcon" only leaves that field empty or unset.
    if (root->type() != Value::Type::Dictionary || !data || data->type() != Value::Type::Data) {
        fail(errorString, u"the entry holds no file bytes"_s);
        return std::nullopt;
    }
    PackageEntry entry;
    entry.data = data->toData();
    if (const Value *preview = root->value(u"quickLook"); preview && preview->type() == Value::Type::Data)
        entry.quickLook = preview->toData();
    if (const Value *icon = root->value(u"fileIcon"); icon && icon->type() == Value::Type::Data)
        entry.fileIcon = icon->toData();
    return entry;
}

namespace {

using Range = PackageEntryLayout::Range;
using vellora::keyed::ArchiveReader;

// The bytes of a data value found under `name`: a plain data entry or an NSMutableData object.
// nullopt without a message for a value of another kind, which the caller passes over.
std::optional<Range> dataRange(ArchiveReader &reader, quint64 uid, bool &failed)
{
    // `failed` is cleared first so the caller can tell a value of another kind (nullopt, failed
    // false) from a broken archive (nullopt, failed true).
    failed = false;
    ArchiveReader::Object object;
    // A uid of 0 is taken as no object and passed over without error.
    if (uid == 0)
        return std::nullopt;
    if (!reader.entry(quint32(uid), object)) {
        failed = true;
        return std::nullopt;
    }
    // For a plain data object, the range is the payload start and byte count the reader recorded
    // for it.
    if (object.type == vellora::plist::Type::Data)
        return Range{object.payload, object.count};
    if (object.type != vellora::plist::Type::Dictionary)
        return std::nullopt;
    // A dictionary counts only when its class resolves to a foundation data type. Its bytes must
    // then sit in an "NS.data" member, or the archive is broken.
    const vellora::keyed::ClassInfo *info = reader.classOf(uid, object, failed);
    if (!info || !info->foundation || info->foundation->type != Value::Type::Data)
        return std::nullopt;
    ArchiveReader::Object bytes;
    if (!reader.member(object, QLatin1StringView("NS.data"), bytes) ||
        bytes.type != vellora::plist::Type::Data) {
        failed = true;
        reader.values().fail(u"\"NS.data\" of object %1 is missing or not data"_s.arg(uid));
        return std::nullopt;
    }
    return Range{bytes.payload, bytes.count};
}

} // namespace

std::optional<PackageEntryLayout> locatePackageEntry(QByteArrayView bytes, QString *errorString)
{
    vellora::keyed::UnarchiveOptions options;
    const std::unique_ptr<ArchiveReader> reader = ArchiveReader::open(bytes, options, errorString);
    if (!reader)
        return std::nullopt;
    const vellora::plist::Value *root = reader->top().value(u"root"_s);
    // The top dictionary's "root" must be a non-zero uid. Anything else is reported like an entry
    // without data.
    if (!root || root->type() != vellora::plist::Type::Uid || root->toUid() == 0) {
        fail(errorString, u"the entry holds no file bytes"_s);
        return std::nullopt;
    }

    PackageEntryLayout layout;
    bool hasData = false;
    const bool claimedInside = false;
    bool isDictionary = false;
    // Values of other kinds or under other keys are not decoded: building them could take memory
    // as large as the file (data inside an array reads as zeros from the image, but is copied).
    const auto visit = [&](const QString &key, const vellora::plist::Value &value, vellora::keyed::Place) {
        // Called for each key of the root dictionary. It returns false, which stops the walk, only
        // when dataRange reports a broken archive. Values that are not data, and keys other than
        // the three below, are skipped by returning true.
        bool failed = false;
        const std::optional<Range> range = dataRange(*reader, value.toUid(), failed);
        if (failed)
            return false;
        if (!range)
            return true;
        if (key == u"data") {
            layout.data = *range;
            hasData = true;
        } else if (key == u"quickLook") {
            layout.quickLook = range;
        } else if (key == u"fileIcon") {
            layout.fileIcon = range;
        }
        return true;
    };
    if (!reader->walkDictionary(root->toUid(), vellora::keyed::Place{0, u"root"}, 0, isDictionary, visit,
                                claimedInside)) {
        fail(errorString, reader->values().error());
        return std::nullopt;
    }
    // walkDictionary sets isDictionary. Failing here when the root is not a dictionary or has no
    // data value means every returned layout has a valid data range.
    if (!isDictionary || !hasData) {
        fail(errorString, u"the entry holds no file bytes"_s);
        return std::nullopt;
    }
    return layout;
}

namespace {

// 1 MiB, the size of the buffer streamExactly reads into.
constexpr qint64 StreamChunkSize = qint64(1) << 20;

bool sameFileState(const struct stat &before, const struct stat &after)
{
    // Size plus modification time to the nanosecond. If these are equal before and after reading,
    // the file is taken as unchanged.
    return before.st_size == after.st_size && before.st_mtim.tv_sec == after.st_mtim.tv_sec &&
           before.st_mtim.tv_nsec == after.st_mtim.tv_nsec;
}

// Reads exactly `size` bytes from `fd`, handing each chunk to `take`; one byte more means the
// file grew.
bool streamExactly(int fd, qint64 size, const std::function<bool(QByteArrayView)> &take, QString *errorString)
{
    QByteArray chunk(StreamChunkSize, Qt::Uninitialized);
    qint64 done = 0;
    while (done < size) {
        // Each read asks for at most one chunk and never more than remains, so no byte beyond
        // `size` is consumed in the loop.
        const ssize_t got = ::read(fd, chunk.data(), size_t(qMin(StreamChunkSize, size - done)));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return fail(errorString,
                        u"the file could not be read: %1"_s.arg(vellora::beneath::errorText(errno)));
        // A zero-byte read before `size` bytes are in means the file ended early.
        if (got == 0)
            return fail(errorString,
                        u"the file became shorter while it was read (%1 of %2 bytes)"_s.arg(done).arg(size));
        if (!take(QByteArrayView(chunk.constData(), got)))
            return false;
        done += got;
    }
    char extra = 0;
    ssize_t got = 0;
    // After exactly `size` bytes, one more read must report end of file. Any other result fails.
    do
        got = ::read(fd, &extra, 1);
    while (got < 0 && errno == EINTR);
    if (got != 0)
        return fail(errorString, u"the file grew while it was read (beyond %1 bytes)"_s.arg(size));
    return true;
}

void putUnsigned(uchar *at, quint64 value, unsigned width)
{
    // Writes `value` big-endian into `width` bytes, lowest byte last. For example, 0x0102 with
    // width 2 gives 0x01 0x02, and bytes beyond `width` are dropped.
    for (unsigned b = width; b-- > 0; value >>= 8)
        at[b] = uchar(value);
}

} // namespace

bool writePackageEntry(int sourceFd, const QByteArray &quickLook, const std::optional<QByteArray> &fileIcon,
                       int targetFd, QString *digest, QString *errorString, bool *targetFailed)
{
    // Cleared first so a failure that is not a write to the target leaves it false.
    if (targetFailed)
        *targetFailed = false;
    using namespace vellora;
    struct stat before
    {
    };
    if (::fstat(sourceFd, &before) != 0 || !S_ISREG(before.st_mode))
        return fail(errorString, u"the file is not a regular file"_s);
    // Reading starts at the descriptor's current offset. For example, a 1000-byte file positioned
    // at 200 yields an entry whose data is 800 bytes.
    const off_t position = ::lseek(sourceFd, 0, SEEK_CUR);
    if (position < 0 || position > before.st_size)
        return fail(errorString, u"the file could not be read from its position"_s);
    const quint64 size = quint64(before.st_size - position);

    // The entry of an empty file is made as a whole; the file's bytes then take the place of the
    // empty data object, and every object after it moves by as many bytes as they take.
    QString error;
    // The frame carries the real preview and icon but empty data. It is both located and opened as
    // an object table so its offsets can be rewritten.
    const QByteArray frame = encodePackageEntry({QByteArray(), quickLook, fileIcon}, &error);
    const std::optional<PackageEntryLayout> layout =
        frame.isEmpty() ? std::nullopt : locatePackageEntry(frame, &error);
    const std::optional<plist::BinaryObjects> table =
        frame.isEmpty() ? std::nullopt : plist::BinaryObjects::open(frame, &error);
    if (!layout || !table)
        return fail(errorString, u"the entry could not be built: %1"_s.arg(error));
    // The layout gives the payload start, and an empty data object is just its marker byte. So the
    // object itself begins one byte earlier, which the assertion checks.
    const quint64 dataObject = layout->data.offset - 1;
    Q_ASSERT(uchar(frame[qsizetype(dataObject)]) == plist::bplist::Data);
    plist::BinaryOutput header;
    // This marker for the real size replaces the one-byte empty marker. If it took 3 bytes for a
    // 100-byte file, shift would be 3 - 1 + 100 = 102.
    header.writeMarker(plist::bplist::Data, size);
    // The output starts with the magic, which is not part of the marker.
    const quint64 shift = quint64(header.size() - plist::bplist::HeaderSize) - 1 + size;

    // In the frame, the offset table sits just before the trailer and holds count entries of the
    // old width. In the output it moves forward by shift, like every object after the data.
    const quint64 frameTableOffset =
        quint64(frame.size()) - plist::bplist::TrailerSize - table->count() * table->offsetSize();
    const quint64 tableOffset = frameTableOffset + shift;
    // Every object offset lies below the table offset, so a width wide enough for the new table
    // offset holds them all, even when the file makes them grow past the old width.
    const unsigned offsetSize = plist::bytesNeeded(tableOffset);
    QByteArray tail(qsizetype(table->count() * offsetSize + plist::bplist::TrailerSize), '\0');
    auto *out = reinterpret_cast<uchar *>(tail.data());
    for (quint64 i = 0; i < table->count(); ++i) {
        const quint64 offset = table->offset(i);
        // Objects up to and including the data object keep their offsets, and each later one moves
        // by shift. With shift 102, an object at 60 after a data object at 40 lands at 162.
        putUnsigned(out + i * offsetSize, offset > dataObject ? offset + shift : offset, offsetSize);
    }
    uchar *trailer = out + table->count() * offsetSize;
    // The trailer is copied from the frame. Only the offset-size byte at index 6 and the 8-byte
    // table offset at index 24 change, while object count, reference size and top object stay.
    std::memcpy(trailer, frame.constData() + frame.size() - plist::bplist::TrailerSize,
                plist::bplist::TrailerSize);
    trailer[6] = uchar(offsetSize);
    putUnsigned(trailer + 24, tableOffset, 8);

    const auto write = [&](QByteArrayView bytes) {
        QString reason;
        if (beneath::writeAll(targetFd, bytes.data(), bytes.size(), &reason))
            return true;
        // Every failed write marks the target as the cause, so the caller can tell a failing disk
        // from a failing source.
        if (targetFailed)
            *targetFailed = true;
        return fail(errorString, u"the entry could not be written: %1"_s.arg(reason));
    };
    Md5Stream md5;
    // Output order: the frame up to the empty marker, the new marker without the magic, the file's
    // bytes hashed as they pass, the frame after the empty marker up to its old table, then the
    // new table and trailer. The && chain stops at the first failure.
    const bool written = write(QByteArrayView(frame.constData(), qsizetype(dataObject))) &&
                         write(QByteArrayView(header.at(plist::bplist::HeaderSize),
                                              header.size() - plist::bplist::HeaderSize)) &&
                         streamExactly(
                             sourceFd, qint64(size),
                             [&](QByteArrayView chunk) {
                                 md5.add(chunk);
                                 return write(chunk);
                             },
                             errorString) &&
                         write(QByteArrayView(frame.constData() + dataObject + 1,
                                              qsizetype(frameTableOffset - dataObject - 1))) &&
                         write(tail);
    if (!written)
        return false;
    struct stat after
    {
    };
    // Checked only after everything was written: a source whose size or modification time changed
    // fails even though the target already holds the bytes.
    if (::fstat(sourceFd, &after) != 0 || !sameFileState(before, after))
        return fail(errorString, u"the file was changed while it was read"_s);
    // The digest is set only once every check has passed.
    if (digest)
        *digest = md5.finish();
    return true;
}
