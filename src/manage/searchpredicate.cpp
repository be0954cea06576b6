/*
 * Splits a search text into words and tests records against a search's conditions. filter() first
 * checks the date period and the file kind through meets(). When there are words, it then takes
 * each record's folded text from the cache and requires every word, folded when it was set, to
 * occur in it, using a Matcher built for that one call.
 */
#include "manage/searchpredicate.h"

#include "manage/foldedtextcache.h"
#include "model/velloradocument.h"
#include "values/calendar.h"
#include "values/searchfolding.h"
#include "values/substringfinder.h"

QStringList searchWords(const QString &text)
{
    QString collapsed;
    collapsed.reserve(text.size());
    for (const QChar c : text) {
        // A space is appended only when the text so far does not already end in one, so "a   b"
        // becomes "a b".
        if (c != u' ' || !collapsed.endsWith(u' '))
            collapsed.append(c);
    }
    if (collapsed.startsWith(u' '))
        collapsed.remove(0, 1);
    if (collapsed.endsWith(u' '))
        collapsed.chop(1);
    if (collapsed.isEmpty())
        return {};
    return collapsed.split(u' ');
}

bool matchesLikePattern(QStringView text, QStringView pattern)
{
    const QList<uint> chars = text.toUcs4();
    const QList<uint> wildcards = pattern.toUcs4();
    // Greedy matching that goes back only to the last "*": linear in practice, at worst the
    // product of the two lengths.
    qsizetype t = 0, p = 0, starAt = -1, resumeAt = 0;
    while (t < chars.size()) {
        if (p < wildcards.size() &&
            (wildcards[p] == u'?' || (wildcards[p] != u'*' && wildcards[p] == chars[t]))) {
            ++t;
            ++p;
        } else if (p < wildcards.size() && wildcards[p] == u'*') {
            starAt = p++;
            resumeAt = t;
        } else if (starAt >= 0) {
            p = starAt + 1;
            t = ++resumeAt;
        } else {
            return false;
        }
    }
    // Trailing stars match an empty rest, so "ab" matches "ab*".
    while (p < wildcards.size() && wildcards[p] == u'*')
        ++p;
    return p == wildcards.size();
}

// The folded words with their searchers, built once per filtering.
class SearchPredicate::Matcher
{
public:
    explicit Matcher(const std::vector<std::string> &words)
    {
        for (const std::string &word : words)
            m_words.emplace_back(word);
    }

    bool isEmpty() const { return m_words.empty(); }

    bool matches(std::string_view text, const VelloraDocument &record) const
    {
        for (const Word &word : m_words) {
            if (!word.occursIn(text, record))
                return false;
        }
        return true;
    }

private:
    struct Word
    {
        // finder is built from needle, which is correct only because needle is declared before it.
        explicit Word(const std::string &folded)
            : needle(folded), finder(needle), hasSeparator(needle.find('\0') != std::string::npos)
        {}

        bool occursIn(std::string_view text, const VelloraDocument &record) const
        {
            if (hasSeparator)
                return occursInOneField(record);
            // A word that folds to nothing (combining marks alone) is ignored like the marks.
            return finder.occursIn(text);
        }

        // A word with the separator in it is sought in each field on its own.
        bool occursInOneField(const VelloraDocument &record) const
        {
            // Here each field is folded afresh for every record rather than taken from the cache,
            // which makes this path dearer than the finder.
            for (const QString &field : FoldedTextCache::searchedFields(record)) {
                if (searchFolded(field).find(needle) != std::string::npos)
                    return true;
            }
            return false;
        }

        const std::string needle;
        const SubstringFinder finder;
        const bool hasSeparator;
    };

    std::vector<Word> m_words;
};

void SearchPredicate::setPeriod(const std::optional<Date> &startDate, const std::optional<Date> &endDate)
{
    m_hasPeriod = true;
    m_periodStart = startDate ? std::optional(dayStart(*startDate)) : std::nullopt;
    m_periodEnd = endDate ? std::optional(dayEnd(*endDate).addingSeconds(1)) : std::nullopt;
}

void SearchPredicate::setFileKindPattern(const QString &pattern)
{
    m_kindPattern = pattern;
}

void SearchPredicate::setWords(const QStringList &words)
{
    m_words.clear();
    for (const QString &word : words)
        m_words.push_back(searchFolded(word));
}

bool SearchPredicate::meets(const VelloraDocument &record) const
{
    if (m_hasPeriod) {
        const std::optional<Date> fileDate = record.fileDate();
        if (!fileDate || !m_periodStart || !m_periodEnd || *fileDate < *m_periodStart ||
            !(*fileDate < *m_periodEnd))
            return false;
    }
    if (m_kindPattern) {
        const QVariant kind = record.fieldValue(VelloraDocument::FileKind);
        // Once a kind pattern is set, a record with no file kind fails it, even against "*".
        if (!kind.isValid() || !matchesLikePattern(kind.toString(), *m_kindPattern))
            return false;
    }
    return true;
}

VelloraDocumentList SearchPredicate::filter(const VelloraDocumentList &records, FoldedTextCache &cache) const
{
    const Matcher matcher(m_words);
    // The cache is filled only when there are words to match. cache.text(i) is read by index, so
    // the cache must follow this same list in this order.
    if (!matcher.isEmpty())
        cache.setRecords(records);
    VelloraDocumentList found;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const VelloraDocument &record = *records.at(i);
        // The cheaper date and kind tests run first, and words are tried only on the records that
        // pass them.
        if (meets(record) && (matcher.isEmpty() || matcher.matches(cache.text(i), record)))
            found.append(records.at(i));
    }
    return found;
}
