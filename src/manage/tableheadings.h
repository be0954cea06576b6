#pragma once

#include <QStringView>
#include <QVariant>

// A column heading as the lists answer it: the translated base for display (nothing over a column
// that shows no heading) and for screen readers, and the base itself under
// relocalization::baseTextRole, so that the window can tell which base each heading shows.
QVariant headingData(QStringView base, bool shownAsText, int role);
