#pragma once

#include <QString>
#include <QStringView>

namespace vellora {

// Longest name one path component may have on the file systems we write to, in UTF-8 bytes.
inline constexpr qsizetype MaxFileNameBytes = 255;

// Whether `name` can name a child of a directory node: a single path component that cannot
// climb out of its folder. Says why not in `reason`, if asked.
[[nodiscard]] bool isValidFileName(QStringView name, QString *reason = nullptr);

} // namespace vellora
