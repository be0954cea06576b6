#pragma once

#include <QString>
#include <QStringView>

namespace vellora::package {

// Everything a save writes before it is complete has a name of this shape: the prefix, 16
// hexadecimal digits and, where it fits into one file name, "-" and the final name. Such names
// stand only in the package folder and beside the package, never in "Files": every name in
// "Files" is a record's, whatever it looks like, so a leftover can never be taken for a record
// or a record for a leftover.
inline constexpr QStringView TemporaryPrefix = u".tmp-";

// Whether `name` has the shape of a temporary name. Saves before this scheme used fewer digits
// at times; their leftovers are recognised too.
[[nodiscard]] bool isTemporaryName(QStringView name);

// A fresh temporary name for `finalName`.
[[nodiscard]] QString temporaryNameFor(const QString &finalName);

// Whether `name` is one that temporaryNameFor(finalName) makes.
[[nodiscard]] bool isTemporaryNameFor(QStringView name, QStringView finalName);

} // namespace vellora::package
