#pragma once

#include <QString>
#include <QStringList>

namespace vellora::preview {

// The file of the first of `iconNames` that an installed freedesktop icon theme holds, in the
// size best suited to draw it at `pixelSize` pixels; empty when no theme has any of them.
//
// Qt's own theme lookup (QIcon::fromTheme) needs a QGuiApplication, which the command-line
// tool lacks, and under the offscreen platform it knows no theme at all; this lookup reads the
// XDG icon folders itself so that every road gets the same icons. The themes searched are the
// desktop's theme when a QGuiApplication knows one, then "Adwaita", then "hicolor", each
// followed by the themes it inherits.
QString findThemeIcon(const QStringList &iconNames, int pixelSize);

} // namespace vellora::preview
