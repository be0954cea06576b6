#pragma once

#include "localize/dictionaryfile.h"
#include "localize/localizationtable.h"

#include <QMutex>
#include <QObject>

// The application's one lookup of base strings in the localisation dictionary file.
//
// The texts come from the installed dictionary, with the user's own copy laid over it when there
// is one (the localisation editor writes it). A copy that cannot be used is left out, so the
// application keeps the installed texts, and the problem is logged and kept for the editor.
//
// The language is chosen once, at first use, from the user's preferred languages; the
// table holds the texts of that language and is only replaced as a whole, so lookups from
// any thread see either the old or the new table.
class KVLocalizationDictionary final : public QObject
{
    Q_OBJECT

public:
    static KVLocalizationDictionary *sharedLocalizationDictionary();

    // The text of a base string in the current language, or the base string itself when
    // the table has no text (or an empty one) for it. There is no fallback language.
    QString localizedStringForDictionaryString(const QString &base) const;

    static QString fullLanguageForLanguage(const QString &language);

    // Reads the dictionary files again and rebuilds the table for the current language.
    void reloadLocalizationDictionary();

    // What was wrong with the user's own dictionary at the last (re)load; None when it was used
    // or there is none.
    dictionaryfile::Problem userDictionaryProblem() const;

    // Where the dictionary file of the installed application lives.
    static QString dictionaryFilePath();

    LocalizationTable localizationDictionary() const;
    void setLocalizationDictionary(const LocalizationTable &table);
    QString language() const;
    void setLanguage(const QString &language);

Q_SIGNALS:
    // Posted after the table has been rebuilt: everything on screen translates itself again.
    void HALVYNLINGUETTESTNF();

private:
    KVLocalizationDictionary();
    LocalizationTable buildTable(const QString &language);

    mutable QMutex m_mutex;
    LocalizationTable m_table;
    QString m_language;
    dictionaryfile::Problem m_userDictionaryProblem = dictionaryfile::Problem::None;
};
