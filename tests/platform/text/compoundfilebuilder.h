/*
 * Lays the file out as a 512-byte header followed by numbered sectors: the data of each stream in
 * turn, then the directory, then the allocation table. Sector numbers count from the first sector
 * after the header. Every chain is a run of consecutive sectors closed by EndOfChain. The
 * directory holds the root entry at index 0, whose child is the first stream, and links the
 * streams as a line of right siblings, stream i at index i + 1.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtEndian>

#include <utility>

// Writes a version 3 compound file (512-byte sectors) whose root storage holds the given
// streams, for tests that need Word files with chosen contents. Streams shorter than the mini
// stream cutoff of 4096 bytes are padded up to it, so that all of them live in regular sectors.
namespace compoundfilebuilder {

// Special allocation table entries: last sector of a chain, unused sector, and sector holding the
// table itself.
inline constexpr quint32 EndOfChain = 0xFFFFFFFE;
inline constexpr quint32 FreeSector = 0xFFFFFFFF;
inline constexpr quint32 FatSector = 0xFFFFFFFD;
inline constexpr qsizetype SectorSize = 512;

inline void putLe16(QByteArray &bytes, qsizetype at, quint16 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

inline void putLe32(QByteArray &bytes, qsizetype at, quint32 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

// Fills one 128-byte directory entry. The name goes in as UTF-16LE from offset 0, with its byte
// length counting a terminator at 0x40 (22 for "Root Entry"), followed by type, colour, no left
// sibling, right sibling, child, first sector and size. build passes type 5 for the root and 2 for
// streams.
inline QByteArray directoryEntry(const QString &name, quint8 type, quint32 right, quint32 child,
                                 quint32 start, quint32 size)
{
    QByteArray entry(128, '\0');
    for (qsizetype i = 0; i < name.size(); ++i)
        putLe16(entry, i * 2, name[i].unicode());
    putLe16(entry, 0x40, quint16((name.size() + 1) * 2));
    entry[0x42] = char(type);
    entry[0x43] = 1; // black
    putLe32(entry, 0x44, FreeSector);
    putLe32(entry, 0x48, right);
    putLe32(entry, 0x4C, child);
    putLe32(entry, 0x74, start);
    putLe32(entry, 0x78, size);
    return entry;
}

inline QByteArray build(QList<std::pair<QString, QByteArray>> streams)
{
    QByteArray data;
    QList<quint32> fat;
    QByteArray directory = directoryEntry(QStringLiteral("Root Entry"), 5, FreeSector,
                                          streams.isEmpty() ? FreeSector : 1, EndOfChain, 0);
    for (qsizetype i = 0; i < streams.size(); ++i) {
        QByteArray contents = streams[i].second;
        // A 100-byte stream gets size 4096 and is zero-padded to 8 sectors; the directory records
        // 4096, so readers see the padding as part of the contents.
        const auto size = quint32(std::max<qsizetype>(contents.size(), 4096));
        contents.resize(((size + SectorSize - 1) / SectorSize) * SectorSize, '\0');
        const auto start = quint32(fat.size());
        const qsizetype sectors = contents.size() / SectorSize;
        for (qsizetype s = 0; s < sectors; ++s)
            fat.append(s + 1 == sectors ? EndOfChain : quint32(fat.size() + 1));
        data.append(contents);
        // Stream i is directory entry i + 1, so its right sibling is entry i + 2; the last stream
        // has none.
        const quint32 right = i + 1 < streams.size() ? quint32(i + 2) : FreeSector;
        directory.append(directoryEntry(streams[i].first, 2, right, FreeSector, start, size));
    }
    // Four 128-byte entries fit in a sector; the remainder is zeros.
    directory.resize(((directory.size() + SectorSize - 1) / SectorSize) * SectorSize, '\0');
    const auto firstDirectory = quint32(fat.size());
    const qsizetype directorySectors = directory.size() / SectorSize;
    for (qsizetype s = 0; s < directorySectors; ++s)
        fat.append(s + 1 == directorySectors ? EndOfChain : quint32(fat.size() + 1));
    data.append(directory);

    // The allocation table describes its own sectors too.
    qsizetype fatSectors = 1;
    // Each table sector holds 128 entries, and the table's own sectors need entries too. Two
    // 4096-byte streams take 16 sectors and the directory takes 1, and 17 + 1 ≤ 128, so one table
    // sector suffices.
    while ((fat.size() + fatSectors) > fatSectors * (SectorSize / 4))
        ++fatSectors;
    const auto firstFat = quint32(fat.size());
    for (qsizetype s = 0; s < fatSectors; ++s)
        fat.append(FatSector);
    // Entries past the last used one stay as 0xFF bytes, which read as FreeSector.
    QByteArray fatBytes(fatSectors * SectorSize, '\xFF');
    for (qsizetype i = 0; i < fat.size(); ++i)
        putLe32(fatBytes, i * 4, fat[i]);
    data.append(fatBytes);

    QByteArray header(SectorSize, '\0');
    header.replace(0, 8, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    putLe16(header, 0x18, 0x3E);
    putLe16(header, 0x1A, 3);
    putLe16(header, 0x1C, 0xFFFE);
    putLe16(header, 0x1E, 9);
    putLe16(header, 0x20, 6);
    putLe32(header, 0x2C, quint32(fatSectors));
    putLe32(header, 0x30, firstDirectory);
    putLe32(header, 0x38, 4096);
    putLe32(header, 0x3C, EndOfChain);
    putLe32(header, 0x44, EndOfChain);
    // The header has 109 slots for table sector numbers; the first fatSectors point to the table
    // and the rest are FreeSector.
    for (int i = 0; i < 109; ++i)
        putLe32(header, 0x4C + i * 4, i < fatSectors ? firstFat + quint32(i) : FreeSector);
    return header + data;
}

} // namespace compoundfilebuilder
