#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace vellora::text {

// The inflated bytes of the named entry of a zip archive held in memory. Nullopt when the
// bytes are no zip, the entry is missing or damaged, or it inflates to more than maxSize bytes:
// reading stops there, whatever sizes the archive claims.
[[nodiscard]] std::optional<QByteArray> zipEntry(QByteArrayView zip, const char *name, qint64 maxSize);

} // namespace vellora::text
