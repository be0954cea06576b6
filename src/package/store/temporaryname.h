#pragma once

#include <QString>
#include <QStringView>

namespace vellora::package {

// Everything a save writes before it is complete carries this prefix, in the package folder and
// in "Files", so that a later read can tell the leftovers of an interrupted save from the
// package. A record identifier never starts with a dot.
inline constexpr QStringView TemporaryPrefix = u".tmp-";

[[nodiscard]] bool isTemporaryName(QStringView name);

// A fresh temporary name for `finalName`: the prefix, random digits and, where it fits into one
// file name, the final name (which helps whoever looks at a leftover).
[[nodiscard]] QString temporaryNameFor(const QString &finalName);

// Whether `name` is one that temporaryNameFor(finalName) makes.
[[nodiscard]] bool isTemporaryNameFor(QStringView name, QStringView finalName);

} // namespace vellora::package
