/*
 * Holds the localisation editor's working list and turns it back into dictionary files. readInUse
 * builds the same item list for loading and for merging: the user's copy first, then installed
 * items with unknown bases. loadData flattens those items into LocalizerWord rows, and
 * setLocalization edits rows and marks the edits. merged reads the files again and writes each
 * row's text into the item with its base. saveData and exportTo write that result, and
 * reloadLookup rebuilds the shared lookup and emits its signal.
 */
#include "localize/localizereditor.h"

#include "localize/formatplaceholders.h"
#include "localize/languagechoice.h"
#include "localize/localizationdictionary.h"
#include "localize/localizedstring.h"
#include "platform/system/systemlog.h"

#include <QFile>
#include <QHash>
#include <QSet>

using namespace Qt::StringLiterals;
using namespace vellora;

namespace {

// An item that is no dictionary or has no base gives a null string, so all such items share one
// key in the sets and hashes below.
QString baseOf(const plist::Value &item)
{
    const plist::Dictionary *fields = item.dictionaryPtr();
    const plist::Value *base = fields ? fields->value(u"base") : nullptr;
    return base ? base->toString() : QString();
}

// Missing and non-string values both read as a null string.
QString textOf(const plist::Dictionary &fields, QStringView key)
{
    const plist::Value *value = fields.value(key);
    return value && value->type() == plist::Type::String ? value->toString() : QString();
}

// The dictionary in use: the user's own copy when it reads, followed by the installed items
// whose base it does not know yet (a copy written before the application gained texts);
// otherwise the installed file.
struct InUse
{
    std::optional<plist::Dictionary> root;
    plist::Array items;
    dictionaryfile::Problem ownProblem = dictionaryfile::Problem::None;
};

InUse readInUse(const QString &installedPath)
{
    InUse inUse;
    const dictionaryfile::ReadResult own = dictionaryfile::read(dictionaryfile::userFilePath());
    const dictionaryfile::ReadResult installed = dictionaryfile::read(installedPath);
    // Missing is not a problem to report; any other user-copy problem is kept even though the
    // installed items are then used.
    if (own.problem != dictionaryfile::Problem::Missing)
        inUse.ownProblem = own.problem;
    if (own.root) {
        inUse.root = own.root;
        inUse.items = dictionaryfile::items(*own.root);
        // Example: own bases A and B with installed bases A, B and C give A and B from the own
        // copy, followed by C from the installed file.
        if (installed.root) {
            QSet<QString> known;
            for (const plist::Value &item : std::as_const(inUse.items))
                known.insert(baseOf(item));
            for (const plist::Value &item : dictionaryfile::items(*installed.root)) {
                if (!known.contains(baseOf(item)))
                    inUse.items.append(item);
            }
        }
    } else if (installed.root) {
        // Without a usable own copy the installed file is used as it is; with neither, root stays
        // empty and the list has no items.
        inUse.root = installed.root;
        inUse.items = dictionaryfile::items(*installed.root);
    }
    return inUse;
}

} // namespace

LocalizerEditor::LocalizerEditor(QString installedPath, QString shortLanguage)
    : m_installedPath(std::move(installedPath)), m_shortLanguage(std::move(shortLanguage))
{
    loadData();
}

void LocalizerEditor::loadData()
{
    const InUse inUse = readInUse(m_installedPath);
    m_userProblem = inUse.ownProblem;
    m_appName = inUse.root ? textOf(*inUse.root, u"application") : QString();
    m_words.clear();
    m_hasEdits = false;
    // Rows follow item order; items that are no dictionaries are skipped, and an absent kind reads
    // as 0.
    for (const plist::Value &item : inUse.items) {
        const plist::Dictionary *fields = item.dictionaryPtr();
        if (!fields)
            continue;
        const plist::Value *kind = fields->value(u"kind");
        m_words.append({textOf(*fields, u"base"), textOf(*fields, u"en"), textOf(*fields, m_shortLanguage),
                        kind ? kind->toInteger() : 0, textOf(*fields, u"description"),
                        textOf(*fields, u"comment")});
    }
}

QString LocalizerEditor::language() const
{
    return fullLanguageForLanguage(m_shortLanguage);
}

QList<qsizetype> LocalizerEditor::setLocalization(qsizetype index, const QString &text)
{
    QList<qsizetype> changed;
    // An index out of range changes nothing and answers an empty list.
    if (index < 0 || index >= m_words.size())
        return changed;
    const QString base = m_words.at(index).base;
    for (qsizetype i = 0; i < m_words.size(); ++i) {
        // Rows that already hold the text are not reported, and m_hasEdits stays as it was when
        // nothing actually changed.
        if (m_words.at(i).base == base && m_words.at(i).localization != text) {
            m_words[i].localization = text;
            changed.append(i);
            m_hasEdits = true;
        }
    }
    return changed;
}

QString LocalizerEditor::normalizedSearchText(const QString &text)
{
    QString normalized = text;
    // Repeated halving collapses any run of spaces: "a    b" becomes "a  b", then "a b". Only
    // spaces count; tabs are kept.
    while (normalized.contains(u"  "))
        normalized.replace(u"  "_s, u" "_s);
    // After collapsing, at most one blank can remain at each end.
    if (normalized.startsWith(u' '))
        normalized.remove(0, 1);
    if (normalized.endsWith(u' '))
        normalized.chop(1);
    return normalized;
}

QList<qsizetype> LocalizerEditor::filteredIndexes(const QString &searchText, int kindFilterIndex,
                                                  const TextContains &contains) const
{
    const QStringList searchWords = normalizedSearchText(searchText).split(u' ', Qt::SkipEmptyParts);
    QList<qsizetype> indexes;
    for (qsizetype i = 0; i < m_words.size(); ++i) {
        const LocalizerWord &word = m_words.at(i);
        // Kind filter 3 keeps kind 2 only; 0 or less keeps every kind.
        if (kindFilterIndex > 0 && word.kind != kindFilterIndex - 1)
            continue;
        // With no search words all_of is true, so every row that passes the kind filter is listed.
        const bool found = std::all_of(searchWords.cbegin(), searchWords.cend(), [&](const QString &part) {
            return contains(word.base, part) || contains(word.english, part) ||
                   contains(word.localization, part);
        });
        if (found)
            indexes.append(i);
    }
    return indexes;
}

int LocalizerEditor::percent() const
{
    if (m_words.isEmpty())
        return 0;
    const auto translated = std::count_if(m_words.cbegin(), m_words.cend(), [](const LocalizerWord &word) {
        // Single-character texts are not counted. With 3 of 8 rows translated, 300 / 8 gives 37,
        // rounding down.
        return word.localization.size() > 1;
    });
    return int(translated * 100 / m_words.size());
}

QString LocalizerEditor::calculationString() const
{
    // The whole-number percent is inserted as text, so "%.0lf" does no formatting of its own: 42
    // gives "about 42% done".
    return localizedFormat(u"about %.0lf%% done"_s, {QString::number(percent())});
}

QList<qsizetype> LocalizerEditor::placeholderMismatches() const
{
    QList<qsizetype> mismatches;
    for (qsizetype i = 0; i < m_words.size(); ++i) {
        const LocalizerWord &word = m_words.at(i);
        // Compared against the English column, not the base; untranslated rows are not listed.
        if (!word.localization.isEmpty() && !placeholdersMatch(word.english, word.localization))
            mismatches.append(i);
    }
    return mismatches;
}

std::optional<plist::Dictionary> LocalizerEditor::merged(QString *errorString) const
{
    // The files are read again rather than reusing what loadData saw, so items changed on disk
    // since then are kept.
    const InUse inUse = readInUse(m_installedPath);
    if (!inUse.root) {
        if (errorString)
            *errorString = u"no localization dictionary at %1"_s.arg(m_installedPath);
        return std::nullopt;
    }
    QHash<QString, QString> edited;
    // Keyed by base; setLocalization keeps the rows of one base equal, so later inserts for the
    // same base lose nothing.
    for (const LocalizerWord &word : m_words)
        edited.insert(word.base, word.localization);

    plist::Array items;
    items.reserve(inUse.items.size());
    for (const plist::Value &item : inUse.items) {
        const auto found = edited.constFind(baseOf(item));
        // Items without a row keep everything; withText stops an empty text from adding a new
        // column.
        items.append(found == edited.cend() ? item : dictionaryfile::withText(item, m_shortLanguage, *found));
    }
    // All other root keys of the dictionary in use are carried over unchanged.
    return dictionaryfile::with(*inUse.root, u"baseItems"_s, plist::Value::fromArray(std::move(items)));
}

bool LocalizerEditor::saveData(QString *errorString)
{
    qCInfo(velloraLog, "saveData: %s", qUtf8Printable(dictionaryfile::userFilePath()));
    // Merging first means a missing dictionary is reported even when there are no edits.
    const std::optional<plist::Dictionary> result = merged(errorString);
    if (!result)
        return false;
    if (!m_hasEdits)
        return true;
    // A copy from a later version is the translator's work in a form this version cannot read;
    // it is not overwritten.
    if (dictionaryfile::read(dictionaryfile::userFilePath()).problem ==
        dictionaryfile::Problem::NewerVersion) {
        if (errorString)
            *errorString = u"the own localization was written by a newer version"_s;
        return false;
    }
    // The version stamp is set on every save and replaces any older one.
    const plist::Dictionary root =
        dictionaryfile::with(*result, dictionaryfile::formatVersionKey.toString(),
                             plist::Value::fromInteger(dictionaryfile::formatVersion));
    if (!dictionaryfile::write(dictionaryfile::userFilePath(), root, errorString))
        return false;
    // Edits count as saved only after a successful write, so a failed save can be retried.
    m_hasEdits = false;
    return true;
}

bool LocalizerEditor::saveDataForTesting(QString *errorString)
{
    if (!saveData(errorString))
        return false;
    reloadLookup();
    // The problem is taken from the rebuilt lookup, which has just read the file written above.
    m_userProblem = KVLocalizationDictionary::sharedLocalizationDictionary()->userDictionaryProblem();
    return true;
}

bool LocalizerEditor::exportTo(const QString &path, const TranslatorDetails &translator,
                               QString *errorString) const
{
    const std::optional<plist::Dictionary> result = merged(errorString);
    if (!result)
        return false;
    // merged always sets baseItems, so the pointer is not null here.
    const plist::Value items = *result->value(u"baseItems");
    // The export carries the items twice, under baseItems and under changedLocalizationItems.
    // Unlike saveData, it gets no version stamp and is written even without edits.
    plist::Dictionary root = dictionaryfile::with(*result, u"changedLocalizationItems"_s, items);
    for (const auto &[key, value] :
         {std::pair{u"linguet_name"_s, translator.name}, std::pair{u"linguet_email"_s, translator.email},
          std::pair{u"linguet_website"_s, translator.website}}) {
        if (!value.isEmpty())
            root = dictionaryfile::with(root, key, plist::Value::fromString(value));
    }
    return dictionaryfile::write(path, root, errorString);
}

QString LocalizerEditor::proposedExportName(const QString &translatorName) const
{
    // The three %@ are filled in order with the app name, the language code and the translator
    // name; a translation with other placeholders falls back to this base.
    return localizedFormat(u"%@ Localization (%@) by %@"_s, {m_appName, m_shortLanguage, translatorName});
}

bool LocalizerEditor::revertToInstalled(QString *errorString)
{
    QFile own(dictionaryfile::userFilePath());
    // A copy that does not exist is no error; the revert then only reloads.
    if (own.exists() && !own.remove()) {
        if (errorString)
            *errorString = own.errorString();
        return false;
    }
    // Reloading the list drops every unsaved edit.
    loadData();
    reloadLookup();
    return true;
}

void LocalizerEditor::reloadLookup()
{
    KVLocalizationDictionary *dictionary = KVLocalizationDictionary::sharedLocalizationDictionary();
    dictionary->reloadLocalizationDictionary();
    // Emitted only after the rebuild, so listeners that translate again read the new table.
    Q_EMIT dictionary->HALVYNLINGUETTESTNF();
}
