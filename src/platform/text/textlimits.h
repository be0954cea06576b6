#pragma once

#include <QtGlobal>

namespace vellora::text {

// Text formats are read whole into memory, so their files are refused above this size.
inline constexpr qint64 MaxTextFileSize = qint64(512) << 20;

// No file above this size is opened for text at all, whatever its format.
inline constexpr qint64 MaxAnyFileSize = qint64(4) << 30;

// The inflated main part of an Office Open XML document may not grow beyond this: a few
// hundred bytes of a zip can inflate to gigabytes.
inline constexpr qint64 MaxDocumentXmlSize = qint64(64) << 20;

} // namespace vellora::text
