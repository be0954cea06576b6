#pragma once

#include "platform/keyed/keyedvalue.h"

#include <QByteArray>
#include <QList>

#include <optional>

// "NSRangeData" of an index set of more than one range: location and length of each range as
// unsigned varints (7 bits a byte, low group first, high bit set on all but the last byte).
namespace vellora::keyed {

[[nodiscard]] QByteArray encodeRangeData(const QList<IndexRange> &ranges);
// nullopt unless the bytes hold exactly `count` ranges.
[[nodiscard]] std::optional<QList<IndexRange>> decodeRangeData(const QByteArray &bytes, quint64 count);

} // namespace vellora::keyed
