#pragma once

#include <Qt>

// The roles beyond Qt's own that the groups and documents models answer. A proxy sorts by
// SortRole, which gives each column's raw value (dates as seconds, sizes as numbers).
enum TableRole : int {
    SortRole = Qt::UserRole,
    // The row's colour tag as stored (0 red … 6 grey; anything else: no colour).
    ColorTagRole,
    // The name of the colour dot image for the tag ("redDot" … "noDot").
    ColorDotImageRole,
    // Whether the row is locked: a group itself; a record itself or through its group.
    LockedRole,
    // The row's object identifier (uniqueID), which drags between the lists carry.
    IdentifierRole,
};
