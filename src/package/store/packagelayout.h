/*
 * Names of the database file and the records folder inside a package folder.
 */
#pragma once

#include <QStringView>

namespace vellora::package {

inline constexpr QStringView DatabaseFileName = u"Vellora.vlrdb";
inline constexpr QStringView FilesFolderName = u"Files";

} // namespace vellora::package
