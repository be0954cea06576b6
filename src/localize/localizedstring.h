#pragma once

#include <QString>
#include <QStringView>

// The text of a base string in the user's language. An empty string is returned as it is.
// Every text the program shows passes through here at the moment it is shown.
QString localizedString(const QString &base);

// Marks a base string whose lookup happens later, where it is shown (an alert text handed to
// the window, a control's stored title). It returns the base unchanged; its only job is to
// let the dictionary check find every base string the program uses.
constexpr QStringView localizationKey(QStringView base)
{
    return base;
}
