#pragma once

#include "standinpackage.h"

#include <QStringList>

namespace storetest {

struct InvariantReport
{
    enum class Version { None, Before, After };
    // Which package the disk holds; None when there is no package (or no valid database).
    Version version = Version::None;
    // Every way in which the disk breaks the invariant; empty when it holds.
    QStringList problems;
};

// Checks what a save of `scenario` (finished, failed or killed) left at `packagePath`, the way
// the archive would find it at the next open:
//  - the database holds exactly the bytes of the version before or after the save (or, for the
//    first save of a package, there is no package at all);
//  - every record that this database lists has its folder with exactly its files and bytes;
//  - nothing stands in "Files" that is not a complete record of either version (a save's
//    leftovers stand in the package folder only);
//  - leftovers of the save are recognised: reading the package leaves them out, and changes
//    nothing on disk.
[[nodiscard]] InvariantReport checkSaveInvariant(const QString &packagePath, const Scenario &scenario);

} // namespace storetest
