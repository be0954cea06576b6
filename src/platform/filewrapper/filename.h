#pragma once

#include <QString>
#include <QStringView>

namespace vellora {

// Longest name one path component may have on the file systems we write to, in UTF-8 bytes.
inline constexpr qsizetype MaxFileNameBytes = 255;

// Whether `name` can name a child of a directory node: a single path component that cannot
// climb out of its folder. Says why not in `reason`, if asked.
[[nodiscard]] bool isValidFileName(QStringView name, QString *reason = nullptr);

// `base` followed by `suffix` (a number, an extension), with `base` shortened at a character
// boundary as far as needed for the whole to fit in MaxFileNameBytes, so that the suffix is kept
// whole. Only a suffix that does not fit on its own is shortened too.
[[nodiscard]] QString fitFileName(QStringView base, QStringView suffix);

} // namespace vellora
