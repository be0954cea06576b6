#pragma once

#include <QString>
#include <QStringList>

// The short language code used for the lookup, from the user's preferred languages
// (most preferred first): "de-DE" gives "de", "zh-Hans-CN" gives "zh-Hans", old-style
// English names such as "German" give their code, and no preference gives "en".
QString languageForPreferredLanguages(const QStringList &preferredLanguages);

// The user's preferred languages: the "AppleLanguages" setting when it is set, else the
// languages of the desktop session (none under the C locale, which then reads as English).
QStringList preferredLanguages();

// The English name of a language code for display ("sv" gives "Swedish"), "Unknown" for
// codes without a dictionary column of their own.
QString fullLanguageForLanguage(const QString &language);
