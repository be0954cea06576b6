/*
 * Picks a popover's top-left point: below the anchor unless it does not fit and there is more room
 * above. Both coordinates are then clamped onto the screen.
 */
#include "values/popoverplacement.h"

#include <algorithm>

QPoint popoverPosition(const QRect &anchor, const QSize &size, const QRect &screen)
{
    const int below = anchor.bottom() + 1;
    const int above = anchor.top() - size.height();
    const int roomBelow = screen.bottom() + 1 - below;
    const int roomAbove = anchor.top() - screen.top();
    int y = size.height() <= roomBelow || roomBelow >= roomAbove ? below : above;
    // The max keeps the clamp's bounds ordered when the popover is taller than the screen; it is
    // then pinned to the top.
    y = std::clamp(y, screen.top(), std::max(screen.top(), screen.bottom() + 1 - size.height()));
    int x = anchor.x() + (anchor.width() - size.width()) / 2;
    x = std::clamp(x, screen.left(), std::max(screen.left(), screen.right() + 1 - size.width()));
    return {x, y};
}
