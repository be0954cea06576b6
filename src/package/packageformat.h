#pragma once

#include <QLatin1StringView>
#include <QtGlobal>

// Names of the archive package on disk.
namespace packageformat {

inline constexpr QLatin1StringView typeName{"Vellora Document"};
inline constexpr QLatin1StringView extension{"vlrdoc"};
inline constexpr QLatin1StringView databaseFileName{"Vellora.vlrdb"};
inline constexpr QLatin1StringView filesFolderName{"Files"};
// The database version this program writes; newer archives are refused.
inline constexpr float databaseVersion = 1.0f;
// The database file is read whole; a larger one is not a database of ours.
inline constexpr qint64 maxDatabaseFileSize = qint64(4) << 30;

} // namespace packageformat
