/*
 * Chooses the lookup language from the user's language list and maps language codes to English
 * names through one fixed table, which serves both directions.
 */
#include "localize/languagechoice.h"

#include "platform/system/usersettings.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace {

struct LanguageName
{
    QLatin1StringView code;
    QLatin1StringView name;
};

constexpr LanguageName languageNames[] = {
    {"de"_L1, "German"_L1},     {"en"_L1, "English"_L1}, {"nl"_L1, "Dutch"_L1},     {"fr"_L1, "French"_L1},
    {"es"_L1, "Spanish"_L1},    {"it"_L1, "Italian"_L1}, {"da"_L1, "Danish"_L1},    {"sv"_L1, "Swedish"_L1},
    {"pt"_L1, "Portuguese"_L1}, {"fi"_L1, "Finnish"_L1}, {"nb"_L1, "Norwegian"_L1},
};

} // namespace

QString languageForPreferredLanguages(const QStringList &preferredLanguages)
{
    // A null first entry counts as no preference.
    if (preferredLanguages.isEmpty() || preferredLanguages.constFirst().isNull())
        return u"en"_s;

    const QString &preferred = preferredLanguages.constFirst();
    const QStringList parts = preferred.split(u'-');
    QString language = preferred;
    // Only the number of hyphen parts decides: two parts keep the first ("pt-BR" gives "pt"),
    // three keep the first two, and any other count leaves the entry whole.
    if (parts.size() == 2)
        language = parts.at(0);
    else if (parts.size() == 3)
        language = parts.at(0) + u'-' + parts.at(1);

    for (const LanguageName &entry : languageNames) {
        // The table is searched by name, so an old-style "Swedish" becomes "sv", while a code such
        // as "sv" passes through unchanged.
        if (language == entry.name)
            return entry.code;
    }
    return language;
}

QStringList preferredLanguages()
{
    const QVariant stored = userSettings()->value(u"AppleLanguages"_s);
    // A stored setting wins even when its list is empty.
    if (stored.isValid())
        return stored.toStringList();
    // The C and POSIX locales name no language: they leave the choice to the default.
    QStringList languages = QLocale::system().uiLanguages();
    languages.removeIf([](const QString &language) { return language == u"C" || language == u"POSIX"; });
    return languages;
}

QString fullLanguageForLanguage(const QString &language)
{
    // A plain linear search where only exact, case-sensitive codes match, so "de-DE" or "DE" gives
    // "Unknown".
    for (const LanguageName &entry : languageNames) {
        if (language == entry.code)
            return entry.name;
    }
    return u"Unknown"_s;
}
