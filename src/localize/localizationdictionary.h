#pragma once

#include "localize/localizationtable.h"

#include <QMutex>
#include <QObject>

// The application's one lookup of base strings in the localisation dictionary file.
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

    // Reads the dictionary file again and rebuilds the table for the current language.
    void reloadLocalizationDictionary();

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

    mutable QMutex m_mutex;
    LocalizationTable m_table;
    QString m_language;
};
