// Walks the object tree of windows and finds every text shown there that does not come from the
// dictionary as live re-localisation needs it: a text without a stored base, a text that is not
// the current translation of its base, or a base that the dictionary lacks in English or German.
// Texts marked as the user's data are left out.
#pragma once

#include "localize/localizationtable.h"

#include <QSet>
#include <QString>
#include <QStringList>

class QObject;

class LocalizationSweep
{
public:
    // The dictionary's English and German columns, from the file at `dictionaryPath`.
    explicit LocalizationSweep(const QString &dictionaryPath);

    // Checks `root` and everything below it.
    void walk(const QObject &root);
    // What was found, sorted; each names the element, its text and the fault.
    QStringList faults() const;
    // How many texts were checked: a sweep that checked nothing proves nothing.
    int checkedTexts() const { return m_checked; }

private:
    // `whole`: the text is the translation itself; otherwise it contains it (a title built from a
    // format around the translated word).
    void check(const QObject &element, const char *what, const QString &shown, const QString &base,
               bool whole = true);
    void checkOwnTexts(const QObject &object);

    LocalizationTable m_english;
    LocalizationTable m_german;
    QSet<QString> m_faults;
    int m_checked = 0;
};
