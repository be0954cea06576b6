#pragma once

#include <QByteArrayView>
#include <QtEndian>

namespace vellora::text {

// True when bytes holds length bytes from offset on; guards every read of a binary structure,
// whose offsets and lengths come from the file itself.
[[nodiscard]] inline bool holds(QByteArrayView bytes, quint64 offset, quint64 length) noexcept
{
    const auto size = quint64(bytes.size());
    return offset <= size && length <= size - offset;
}

// Little-endian integers at an offset that holds() has checked.
[[nodiscard]] inline quint16 le16(QByteArrayView bytes, quint64 offset) noexcept
{
    return qFromLittleEndian<quint16>(bytes.data() + offset);
}

[[nodiscard]] inline quint32 le32(QByteArrayView bytes, quint64 offset) noexcept
{
    return qFromLittleEndian<quint32>(bytes.data() + offset);
}

[[nodiscard]] inline quint64 le64(QByteArrayView bytes, quint64 offset) noexcept
{
    return qFromLittleEndian<quint64>(bytes.data() + offset);
}

} // namespace vellora::text
