#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace vellora::text {

// A reader of the compound file format (a small file system in one file: sectors chained
// through an allocation table, a directory tree, and a mini stream for small streams) that
// Word 97 documents are stored in. Every sector number, chain and size comes from the file and
// is checked: a broken file gives nullopt, never a read outside the bytes or an endless chain.
class CompoundFile final
{
public:
    // The view must outlive the reader.
    [[nodiscard]] static std::optional<CompoundFile> open(QByteArrayView bytes);

    // The contents of the stream with this name (compared without regard to case, as the format
    // does) directly inside the root storage.
    [[nodiscard]] std::optional<QByteArray> stream(QStringView name) const;

private:
    struct Entry
    {
        QString name;
        quint8 type = 0;
        quint32 left = 0;
        quint32 right = 0;
        quint32 child = 0;
        quint32 start = 0;
        quint64 size = 0;
    };

    explicit CompoundFile(QByteArrayView bytes) : m_bytes(bytes) {}

    [[nodiscard]] bool readAllocationTable(quint32 fatSectors, quint32 firstDifat, quint32 difatSectors);
    [[nodiscard]] bool readDirectory(quint32 firstSector);
    [[nodiscard]] std::optional<QByteArray> readChain(quint32 start, quint64 size) const;
    [[nodiscard]] std::optional<QByteArray> readMiniChain(quint32 start, quint64 size) const;
    [[nodiscard]] std::optional<std::vector<quint32>> chainSectors(quint32 start,
                                                                   const std::vector<quint32> &table) const;
    [[nodiscard]] quint64 sectorCount() const;

    QByteArrayView m_bytes;
    int m_sectorShift = 9;
    int m_miniSectorShift = 6;
    quint32 m_miniStreamCutoff = 4096;
    std::vector<quint32> m_fat;
    std::vector<quint32> m_miniFat;
    std::vector<Entry> m_entries;
    QByteArray m_miniStream;
};

} // namespace vellora::text
