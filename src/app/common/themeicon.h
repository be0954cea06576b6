#pragma once

#include <QIcon>
#include <QString>

// An icon of the desktop's icon theme by its freedesktop name, with the bundled SVG of the same
// name when the theme has none. Answers are kept, since theme look-ups are slow on this Qt.
QIcon themeIcon(const QString &name);
