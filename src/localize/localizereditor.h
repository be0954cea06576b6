#pragma once

#include "localize/dictionaryfile.h"

#include <QList>
#include <QString>

#include <functional>

// One base string as the translator sees it.
struct LocalizerWord
{
    QString base;
    QString english;
    // The text in the language being edited; what the translator types.
    QString localization;
    qint64 kind = 0;
    QString description;
    QString comment;
};

// The translator's details copied into an export; empty ones are left out.
struct TranslatorDetails
{
    QString name;
    QString email;
    QString website;
};

// The localisation editor's logic: the list of base strings with their English text and the text
// of the one language being edited, the translator's edits, searching and filtering, and writing
// the edits into the user's own dictionary (which the lookup prefers) or into an export file for
// the maker. The installed dictionary is only read.
class LocalizerEditor
{
public:
    // Whether `word` occurs in `text`; the window compares ignoring case and diacritics.
    using TextContains = std::function<bool(const QString &text, const QString &word)>;

    // Edits the column `shortLanguage` ("de", "zh-Hans"); the dictionary in use is the user's own
    // copy when it reads, else the installed file at `installedPath`.
    LocalizerEditor(QString installedPath, QString shortLanguage);

    // Reads the dictionary in use again; the edits made so far are dropped.
    void loadData();

    const QList<LocalizerWord> &words() const { return m_words; }
    QString shortLanguage() const { return m_shortLanguage; }
    // The English name of the edited language ("German"), "Unknown" for others.
    QString language() const;
    // The dictionary's "application" entry.
    QString appName() const { return m_appName; }
    // What was wrong with the user's own copy when it was last read (None when it was used or
    // there was none); the installed texts are shown instead.
    dictionaryfile::Problem userDictionaryProblem() const { return m_userProblem; }

    // Sets the translation of the word at `index` and of every other word with the same base, as
    // saving keys the texts by base. Answers the indexes that changed.
    QList<qsizetype> setLocalization(qsizetype index, const QString &text);

    // The search text with runs of blanks made single and one leading and one trailing blank
    // removed.
    static QString normalizedSearchText(const QString &text);
    // Indexes of the words that pass the search and the kind filter (0 = every kind, i ≥ 1 = kind
    // i − 1). Every word of the search must occur in the base, the English text or the
    // translation, not necessarily the same one.
    QList<qsizetype> filteredIndexes(const QString &searchText, int kindFilterIndex,
                                     const TextContains &contains) const;

    // Whole percent of the words translated with more than one character; 0 without words.
    int percent() const;
    // "about 42% done" in the user's language.
    QString calculationString() const;
    // Words whose translation has other placeholders than the English text.
    QList<qsizetype> placeholderMismatches() const;

    // Whether a translation changed since the list was loaded or last saved.
    bool hasEdits() const { return m_hasEdits; }

    // Merges the edits into the user's own dictionary: every item keeps all it has, only the
    // edited language's texts change. Without edits nothing is written, so that merely opening
    // the editor never makes a copy that would hide the texts of a later installed version.
    // False with a message when it was not written or there is no dictionary at all.
    bool saveData(QString *errorString = nullptr);
    // Saves, then has the lookup read the dictionary again and everything on screen translate
    // itself at once. False (nothing reloaded) when saving failed.
    bool saveDataForTesting(QString *errorString = nullptr);
    // Writes the merged dictionary with the translator's details to `path` for the maker.
    bool exportTo(const QString &path, const TranslatorDetails &translator,
                  QString *errorString = nullptr) const;
    // "Vellora Localization (de) by Ana" with the translator's name.
    QString proposedExportName(const QString &translatorName) const;

    // Removes the user's own dictionary, so the installed one is in use again, reloads the lookup
    // and the list, and has everything on screen translate itself. False when it could not be
    // removed.
    bool revertToInstalled(QString *errorString = nullptr);

private:
    // The dictionary in use with the edits merged in; nullopt when there is no dictionary at all.
    std::optional<vellora::plist::Dictionary> merged(QString *errorString) const;
    static void reloadLookup();

    QString m_installedPath;
    QString m_shortLanguage;
    QString m_appName;
    QList<LocalizerWord> m_words;
    dictionaryfile::Problem m_userProblem = dictionaryfile::Problem::None;
    bool m_hasEdits = false;
};
