#pragma once

#include <QString>
#include <QTextFormat>
#include <QVariantMap>

class QTextDocument;

// Page texts carry placeholders such as "<pageNumber/>" that are filled in once the pages exist.
// A value is a QString (plain text) or a QTextDocumentFragment (styled text); other kinds are ignored.

// Characters whose format carries this boolean property are printed as they stand: a placeholder
// that touches them is not filled in. Text taken from the archive (titles, names, log texts) is
// marked so, so that a record named "<pageNumber/>" keeps its name on paper.
inline constexpr int literalTextProperty = QTextFormat::UserProperty + 1;

// "<name/>"
QString placeholderForName(const QString &name);

// Replaces the placeholder of every entry; stops as soon as the text holds no "<" any more.
void substituteVariables(QTextDocument &document, const QVariantMap &variables);

// Replaces every occurrence of the placeholder, matched without regard to letter case. The inserted
// text takes the style of the placeholder; a value that contains the placeholder itself turns the
// first occurrence into "Error: Recursion" and leaves the rest.
void replaceText(QTextDocument &document, const QString &placeholder, const QVariant &value);
