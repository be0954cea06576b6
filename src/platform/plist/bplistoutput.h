#pragma once

#include "platform/plist/plistvalue.h"

#include <QByteArray>
#include <QStringView>

#include <vector>

namespace vellora::plist {

// Smallest of 1, 2, 4 or 8 bytes that can hold `value`.
[[nodiscard]] unsigned bytesNeeded(quint64 value);

// The bytes of a bplist00 file as they are written: header, objects in any order, then the
// offset table and trailer from the objects' offsets. Encodes objects as the platform's writer
// does (minimal integer widths, negative integers in 8 bytes, ASCII strings as 0x5n, others as
// UTF-16BE, float32 only for single-precision reals). Growing output with a cached write
// pointer: QByteArray::append per byte costs a detach check each time, which shows on files of
// millions of objects.
class BinaryOutput
{
public:
    BinaryOutput();

    [[nodiscard]] qsizetype size() const noexcept { return m_used; }
    // The bytes written from `position` on, valid until the next write.
    [[nodiscard]] const uchar *at(qsizetype position) const noexcept { return m_data + position; }
    // Drops everything written after `position`.
    void truncate(qsizetype position) { m_used = position; }

    uchar *take(qsizetype n)
    {
        if (m_used + n > m_bytes.size()) {
            m_bytes.resize(std::max(m_bytes.size() * 2, m_used + n + 4096));
            m_data = reinterpret_cast<uchar *>(m_bytes.data());
        }
        uchar *p = m_data + m_used;
        m_used += n;
        return p;
    }

    void putByte(uchar byte) { *take(1) = byte; }
    void putUnsigned(quint64 value, unsigned width)
    {
        uchar *p = take(width);
        for (unsigned i = width; i-- > 0; value >>= 8)
            p[i] = uchar(value);
    }

    // A marker with its count in the low nibble or, from 15 on, in a following integer.
    void writeMarker(uchar type, quint64 count);
    void writeString(QStringView string);
    void writeData(QByteArrayView data);
    // Integers, reals, dates, booleans and UIDs; nothing for another type.
    void writeScalar(const Value &scalar);
    void writeReal(double real);
    void writeUid(quint64 uid);
    // References of `width` bytes each.
    void writeRefs(const quint32 *refs, size_t count, unsigned width);

    // Appends the offset table and the trailer; `offsets[i]` is where object i starts.
    [[nodiscard]] QByteArray finish(const std::vector<quint64> &offsets, unsigned refSize, quint64 topObject);

private:
    void writeInteger(quint64 value);

    QByteArray m_bytes;
    uchar *m_data = nullptr;
    qsizetype m_used = 0;
};

} // namespace vellora::plist
