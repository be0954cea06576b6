#pragma once

#include <QLatin1StringView>

// The type names under which the groups and documents lists of one window hand dragged rows to
// each other.
namespace pasteboard {

// Groups list: the archived set of dragged row indexes; the second type is declared but the
// list never fills it.
inline constexpr QLatin1StringView movedRowsType{"MOVED_ROWS_TYPE"};
inline constexpr QLatin1StringView copiedRowsType{"COPIED_ROWS_TYPE"};
// Documents list: the archived set of dragged row indexes, and the archived dragged records.
inline constexpr QLatin1StringView movedRowsTypeItems{"MOVED_ROWS_TYPE_ITEMS"};
inline constexpr QLatin1StringView copiedRowsTypeItems{"COPIED_ROWS_TYPE_ITEMS"};

} // namespace pasteboard
