#pragma once

#include <QLatin1StringView>

// Names of the archive package on disk.
namespace packageformat {

inline constexpr QLatin1StringView typeName{"Vellora Document"};
inline constexpr QLatin1StringView extension{"vlrdoc"};
inline constexpr QLatin1StringView databaseFileName{"Vellora.vlrdb"};
inline constexpr QLatin1StringView filesFolderName{"Files"};
// The database version this program writes; newer archives are refused.
inline constexpr float databaseVersion = 1.0f;

} // namespace packageformat
