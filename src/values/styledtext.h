#pragma once

#include <QFont>
#include <QTextDocument>

#include <memory>

// Measuring and restyling styled text (a QTextDocument). They use Qt's font and layout services,
// so a QGuiApplication must exist; like all user-interface work they belong on the main thread.

// The height of the lines of the whole text laid out in a column of the given width with no
// margin or padding.
qreal heightForWidth(const QTextDocument &text, qreal width);

// A copy of the text in which every run gets a font of the given font's family with the run's
// own size and traits (weight, italic, stretch), and a text colour at 72.5 % opacity: the label
// colour of the application palette, white for a dark appearance, black for a light one.
// The text itself is not changed.
std::unique_ptr<QTextDocument> attributedStringByReplacingFont(const QTextDocument &text, const QFont &font);
std::unique_ptr<QTextDocument> attributedStringByReplacingDarkFont(const QTextDocument &text,
                                                                   const QFont &font);
std::unique_ptr<QTextDocument> attributedStringByReplacingLightFont(const QTextDocument &text,
                                                                    const QFont &font);
