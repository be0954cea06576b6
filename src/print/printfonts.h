#pragma once

#include <QFont>
#include <QString>

#include <optional>

// The printouts use the faces "VodozIrev-Regular" and "VodozIrev-Bold". They are the open-licensed
// Liberation Sans Regular and Bold, shipped in resources/fonts/ and compiled into this library.

// Family under which the shipped faces are registered.
QString printFontFamily();

// Registers the shipped faces with the application's font database, once per process; needs the
// QGuiApplication. False when a face could not be loaded (the printouts then fall back to the
// font database's choice).
[[nodiscard]] bool registerPrintFonts();

// The font for a face name, after registering the faces; nothing for an unknown name.
std::optional<QFont> fontWithName(const QString &faceName, qreal pointSize);

// Copies the shipped font files into the user's font folder (the generic data location's
// "fonts"), leaving any file that is already there untouched. False when a copy failed.
[[nodiscard]] bool installPrintFonts();

// The application's general font (the summaries' "system font") at the given size.
QFont systemFontOfSize(qreal pointSize, bool bold = false);
