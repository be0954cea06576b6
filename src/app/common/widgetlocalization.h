#pragma once

#include <QString>
#include <QStringView>

class QAction;
class QMenu;
class QLabel;
class QAbstractButton;
class QHeaderView;
class QLineEdit;
class QObject;
class QWidget;

// The window side of live re-localisation: each element keeps its base texts and translates
// them again whenever the dictionary is rebuilt, for as long as it lives. Bases are passed marked
// with localizationKey() so that the dictionary check finds them.
namespace widgetlocalization {

// Text, tool tip (when given) and accessible name of an action; a menu's title.
void localize(QAction &action, QStringView textBase, QStringView toolTipBase = {});
void localize(QMenu &menu, QStringView titleBase);
void localize(QLabel &label, QStringView textBase);
void localize(QAbstractButton &button, QStringView textBase, QStringView toolTipBase = {});
// The accessible name of a control that shows no text of its own.
void localizeAccessibleName(QWidget &widget, QStringView base);
// A window title that is a base of its own.
void localizeWindowTitle(QWidget &window, QStringView base);
// The placeholder of a text field.
void localizePlaceholder(QLineEdit &field, QStringView base);
// A table's headings come from its model, which translates them under relocalization::baseTextRole;
// the header fetches them again and lays itself out to their new widths.
void localizeHeader(QHeaderView &header);
// The element shows the user's data (a file name, a title), which is not translated.
void markAsData(QObject &element);

} // namespace widgetlocalization
