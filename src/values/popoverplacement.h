#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where a popover of `size` goes beside its anchor (both in screen coordinates): centred under
// the anchor, or above it when the screen has no room below but more room above; moved sideways
// and, as a last resort, up or down so that it stays on the screen.
QPoint popoverPosition(const QRect &anchor, const QSize &size, const QRect &screen);
