/*
 * Reads named streams out of a compound file held in a byte view. open checks the header, then
 * builds the allocation table from the header's and the DIFAT's lists of FAT sectors, then the
 * directory entries, then the mini allocation table and mini stream, in that order, because each
 * later step follows chains through the table read before it. Every chain is walked by
 * chainSectors, which rejects out-of-range numbers and loops. readChain and readMiniChain then
 * copy a stream's bytes sector by sector, and stream finds a named entry under the root and picks
 * one of the two readers by the entry's size.
 */
#include "platform/text/compoundfile.h"

#include "platform/text/littleendian.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vellora::text {

namespace {

constexpr quint64 HeaderSize = 512;
// Both markers are at or above any real table size, so chainSectors rejects them as sector
// numbers; EndOfChain alone ends a chain normally.
constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 NoEntry = 0xFFFFFFFF;
constexpr quint64 EntrySize = 128;
constexpr quint8 StreamEntry = 2;
constexpr quint8 RootEntry = 5;
// The header's own list of FAT sector numbers starts at offset 0x4C; 109 four-byte numbers fill
// the header up to its 512 bytes.
constexpr int HeaderDifatEntries = 109;

} // namespace

std::optional<CompoundFile> CompoundFile::open(QByteArrayView bytes)
{
    // The header must be present whole, start with the format's signature and hold 0xFFFE in its
    // byte-order field, or the bytes are not taken as a compound file.
    if (!holds(bytes, 0, HeaderSize) || !bytes.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"_ba) ||
        le16(bytes, 0x1C) != 0xFFFE) {
        return std::nullopt;
    }
    CompoundFile file(bytes);
    file.m_sectorShift = le16(bytes, 0x1E);
    file.m_miniSectorShift = le16(bytes, 0x20);
    // Only 512-byte (shift 9) or 4096-byte (shift 12) sectors and 64-byte mini sectors are
    // accepted, which keeps every later shift small.
    if ((file.m_sectorShift != 9 && file.m_sectorShift != 12) || file.m_miniSectorShift != 6)
        return std::nullopt;
    file.m_miniStreamCutoff = le32(bytes, 0x38);
    // The FAT must be read first, because the directory's chain and every chain after it are
    // followed through m_fat.
    if (!file.readAllocationTable(le32(bytes, 0x2C), le32(bytes, 0x44), le32(bytes, 0x48)) ||
        !file.readDirectory(le32(bytes, 0x30))) {
        return std::nullopt;
    }

    // readDirectory fails on an empty chain and adds entries for each sector it reads, so front()
    // has an element here.
    const Entry &root = file.m_entries.front();
    if (root.type != RootEntry)
        return std::nullopt;
    const quint32 firstMiniFat = le32(bytes, 0x3C);
    if (firstMiniFat != EndOfChain) {
        // The mini FAT's sector count times the sector size; readChain rejects a size larger than
        // the whole file, so a wild count cannot force a huge allocation.
        const quint64 miniFatBytes = quint64(le32(bytes, 0x40)) << file.m_sectorShift;
        const std::optional<QByteArray> miniFat = file.readChain(firstMiniFat, miniFatBytes);
        if (!miniFat)
            return std::nullopt;
        // Each four-byte little-endian number is one mini FAT entry; a trailing partial entry is
        // dropped by the division.
        file.m_miniFat.resize(size_t(miniFat->size() / 4));
        for (size_t i = 0; i < file.m_miniFat.size(); ++i)
            file.m_miniFat[i] = le32(*miniFat, i * 4);
    }
    // The root entry's start and size locate the mini stream, which lies in ordinary sectors and
    // holds all small streams back to back.
    if (root.size > 0) {
        std::optional<QByteArray> miniStream = file.readChain(root.start, root.size);
        if (!miniStream)
            return std::nullopt;
        file.m_miniStream = std::move(*miniStream);
    }
    return file;
}

// With 512-byte sectors, a 1,025-byte file is the 512-byte header plus 513 bytes, giving (1025 -
// 1) >> 9 = 2 sectors, the second one cut short.
quint64 CompoundFile::sectorCount() const
{
    const quint64 size = quint64(m_bytes.size());
    const quint64 sectorSize = quint64(1) << m_sectorShift;
    // The header fills the first sector's place; a last sector may be cut short.
    return size <= sectorSize ? 0 : (size - sectorSize + sectorSize - 1) >> m_sectorShift;
}

bool CompoundFile::readAllocationTable(quint32 fatSectors, quint32 firstDifat, quint32 difatSectors)
{
    const quint64 sectors = sectorCount();
    const quint64 sectorSize = quint64(1) << m_sectorShift;
    // Zero FAT sectors cannot describe a file, and more FAT sectors than the file has sectors
    // cannot exist.
    if (fatSectors == 0 || fatSectors > sectors)
        return false;

    std::vector<quint32> fatSectorNumbers;
    fatSectorNumbers.reserve(fatSectors);
    for (int i = 0; i < HeaderDifatEntries && fatSectorNumbers.size() < fatSectors; ++i)
        fatSectorNumbers.push_back(le32(m_bytes, 0x4C + quint64(i) * 4));
    // Further FAT sector numbers sit in a chain of DIFAT sectors, the last entry of each
    // naming the next one.
    quint32 difat = firstDifat;
    // Counting steps against the header's DIFAT sector count stops a DIFAT chain that loops or
    // runs on.
    quint64 difatSteps = 0;
    while (fatSectorNumbers.size() < fatSectors) {
        // Sector n starts at (n + 1) << shift because the header takes the place of a sector
        // before sector 0: sector 3 with 512-byte sectors starts at 2048.
        const quint64 offset = (quint64(difat) + 1) << m_sectorShift;
        if (difat >= sectors || ++difatSteps > difatSectors || !holds(m_bytes, offset, sectorSize))
            return false;
        // With 512-byte sectors each DIFAT sector holds 127 FAT sector numbers plus the link to
        // the next DIFAT sector.
        const quint64 perSector = sectorSize / 4 - 1;
        for (quint64 j = 0; j < perSector && fatSectorNumbers.size() < fatSectors; ++j)
            fatSectorNumbers.push_back(le32(m_bytes, offset + j * 4));
        difat = le32(m_bytes, offset + perSector * 4);
    }

    m_fat.reserve(size_t(fatSectors * (sectorSize / 4)));
    // Each FAT sector adds sectorSize / 4 entries, 128 for 512-byte sectors, so entry i of m_fat
    // names the sector that follows sector i in its chain.
    for (const quint32 number : fatSectorNumbers) {
        const quint64 offset = (quint64(number) + 1) << m_sectorShift;
        if (number >= sectors || !holds(m_bytes, offset, sectorSize))
            return false;
        for (quint64 j = 0; j < sectorSize / 4; ++j)
            m_fat.push_back(le32(m_bytes, offset + j * 4));
    }
    return true;
}

// Follows table from start until EndOfChain and lists the sectors visited. A number not below the
// table's size, NoEntry included, fails. So does a chain longer than the table, since it must
// revisit a sector. Each number is checked before table is indexed with it.
std::optional<std::vector<quint32>> CompoundFile::chainSectors(quint32 start,
                                                               const std::vector<quint32> &table) const
{
    std::vector<quint32> chain;
    // A chain can hold each sector once at most; a longer one runs in a loop.
    for (quint32 sector = start; sector != EndOfChain; sector = table[sector]) {
        if (sector >= table.size() || chain.size() >= table.size())
            return std::nullopt;
        chain.push_back(sector);
    }
    return chain;
}

std::optional<QByteArray> CompoundFile::readChain(quint32 start, quint64 size) const
{
    // A stream larger than the whole file cannot be stored in it; this also bounds the reserve
    // below.
    if (size > quint64(m_bytes.size()))
        return std::nullopt;
    const std::optional<std::vector<quint32>> chain = chainSectors(start, m_fat);
    const quint64 sectorSize = quint64(1) << m_sectorShift;
    // The chain must cover size; sectors beyond what is needed are left unread by the loop's early
    // break.
    if (!chain || chain->size() * sectorSize < size)
        return std::nullopt;
    QByteArray bytes;
    bytes.reserve(qsizetype(size));
    for (const quint32 sector : *chain) {
        // Only the part still wanted is taken, so a 700-byte stream in 512-byte sectors reads 512
        // bytes and then 188.
        const quint64 wanted = std::min(sectorSize, size - quint64(bytes.size()));
        if (wanted == 0)
            break;
        const quint64 offset = (quint64(sector) + 1) << m_sectorShift;
        if (!holds(m_bytes, offset, wanted))
            return std::nullopt;
        bytes.append(m_bytes.sliced(qsizetype(offset), qsizetype(wanted)));
    }
    return bytes;
}

// Works like readChain, but follows m_miniFat, and mini sectors are numbered from the start of
// m_miniStream with no header slot before sector 0.
std::optional<QByteArray> CompoundFile::readMiniChain(quint32 start, quint64 size) const
{
    if (size > quint64(m_miniStream.size()))
        return std::nullopt;
    const std::optional<std::vector<quint32>> chain = chainSectors(start, m_miniFat);
    const quint64 sectorSize = quint64(1) << m_miniSectorShift;
    if (!chain || chain->size() * sectorSize < size)
        return std::nullopt;
    QByteArray bytes;
    bytes.reserve(qsizetype(size));
    for (const quint32 sector : *chain) {
        const quint64 wanted = std::min(sectorSize, size - quint64(bytes.size()));
        if (wanted == 0)
            break;
        const quint64 offset = quint64(sector) << m_miniSectorShift;
        if (!holds(m_miniStream, offset, wanted))
            return std::nullopt;
        bytes.append(QByteArrayView(m_miniStream).sliced(qsizetype(offset), qsizetype(wanted)));
    }
    return bytes;
}

// Each directory sector holds sectorSize / 128 entries: 4 for 512-byte sectors, 32 for 4096-byte
// ones.
bool CompoundFile::readDirectory(quint32 firstSector)
{
    const std::optional<std::vector<quint32>> chain = chainSectors(firstSector, m_fat);
    if (!chain || chain->empty())
        return false;
    const quint64 sectorSize = quint64(1) << m_sectorShift;
    for (const quint32 sector : *chain) {
        const quint64 offset = (quint64(sector) + 1) << m_sectorShift;
        if (!holds(m_bytes, offset, sectorSize))
            return false;
        for (quint64 at = offset; at < offset + sectorSize; at += EntrySize) {
            Entry entry;
            // The name length is in bytes and counts the closing NUL, which the loop leaves out;
            // capped at 64 bytes it yields at most 31 units. A length of 26 yields 12 UTF-16
            // units, as for "WordDocument".
            const quint16 nameBytes = std::min<quint16>(le16(m_bytes, at + 0x40), 64);
            for (quint64 i = 0; i + 2 < nameBytes; i += 2)
                entry.name.append(QChar(le16(m_bytes, at + i)));
            entry.type = quint8(m_bytes[qsizetype(at + 0x42)]);
            entry.left = le32(m_bytes, at + 0x44);
            entry.right = le32(m_bytes, at + 0x48);
            entry.child = le32(m_bytes, at + 0x4C);
            entry.start = le32(m_bytes, at + 0x74);
            entry.size = le64(m_bytes, at + 0x78);
            // Version 3 files may leave garbage in the high half of the size.
            if (m_sectorShift == 9)
                entry.size &= 0xFFFFFFFF;
            m_entries.push_back(std::move(entry));
        }
    }
    return true;
}

std::optional<QByteArray> CompoundFile::stream(QStringView name) const
{
    // The root's children form a tree through their left and right links; walked with a stack
    // and a visited mark so that a cycle in a broken file ends.
    std::vector<bool> visited(m_entries.size());
    std::vector<quint32> pending{m_entries.front().child};
    while (!pending.empty()) {
        const quint32 index = pending.back();
        pending.pop_back();
        if (index == NoEntry || index >= m_entries.size() || visited[index])
            continue;
        visited[index] = true;
        const Entry &entry = m_entries[index];
        if (entry.type == StreamEntry && entry.name.compare(name, Qt::CaseInsensitive) == 0) {
            // Streams smaller than the cutoff live in the mini stream; with a cutoff of 4096, a
            // 100-byte stream is read from two 64-byte mini sectors.
            return entry.size < m_miniStreamCutoff ? readMiniChain(entry.start, entry.size)
                                                   : readChain(entry.start, entry.size);
        }
        // Only the left and right links are followed, never child, so only streams directly inside
        // the root are found.
        pending.push_back(entry.left);
        pending.push_back(entry.right);
    }
    return std::nullopt;
}

} // namespace vellora::text
