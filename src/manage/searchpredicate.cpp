#include "manage/searchpredicate.h"

#include "manage/foldedtextcache.h"
#include "model/velloradocument.h"
#include "values/calendar.h"
#include "values/searchfolding.h"

#include <cstring>
#include <deque>
#include <functional>

QStringList searchWords(const QString &text)
{
    QString collapsed;
    collapsed.reserve(text.size());
    for (const QChar c : text) {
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
        if (p < wildcards.size() && (wildcards[p] == u'?' || (wildcards[p] != u'*' && wildcards[p] == chars[t]))) {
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

    bool matches(const VelloraDocument &record, FoldedTextCache &cache) const
    {
        if (m_words.empty())
            return true;
        const std::string &text = cache.text(record);
        for (const Word &word : m_words) {
            if (!word.occursIn(text, record))
                return false;
        }
        return true;
    }

private:
    struct Word
    {
        explicit Word(const std::string &folded)
            : needle(folded), searcher(needle.begin(), needle.end()),
              hasSeparator(needle.find('\0') != std::string::npos)
        {}
        Word(const Word &) = delete;
        Word &operator=(const Word &) = delete;

        bool occursIn(const std::string &text, const VelloraDocument &record) const
        {
            if (hasSeparator)
                return occursInOneField(record);
            // A word that folds to nothing (combining marks alone) is ignored like the marks.
            if (needle.empty())
                return true;
            if (needle.size() == 1)
                return std::memchr(text.data(), needle.front(), text.size()) != nullptr;
            return searcher(text.begin(), text.end()).first != text.end();
        }

        // A word with the separator in it is sought in each field on its own.
        bool occursInOneField(const VelloraDocument &record) const
        {
            for (const QString &field : FoldedTextCache::searchedFields(record)) {
                if (searchFolded(field).find(needle) != std::string::npos)
                    return true;
            }
            return false;
        }

        const std::string needle;
        const std::boyer_moore_horspool_searcher<std::string::const_iterator> searcher;
        const bool hasSeparator;
    };

    std::deque<Word> m_words; // Never moved: each searcher points into its own needle.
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

bool SearchPredicate::meets(const VelloraDocument &record, const Matcher &matcher, FoldedTextCache &cache) const
{
    if (m_hasPeriod) {
        const std::optional<Date> fileDate = record.fileDate();
        if (!fileDate || !m_periodStart || !m_periodEnd || *fileDate < *m_periodStart ||
            !(*fileDate < *m_periodEnd))
            return false;
    }
    if (m_kindPattern) {
        const QVariant kind = record.fieldValue(VelloraDocument::FileKind);
        if (!kind.isValid() || !matchesLikePattern(kind.toString(), *m_kindPattern))
            return false;
    }
    return matcher.matches(record, cache);
}

bool SearchPredicate::evaluate(const VelloraDocument &record, FoldedTextCache &cache) const
{
    return meets(record, Matcher(m_words), cache);
}

VelloraDocumentList SearchPredicate::filter(const VelloraDocumentList &records, FoldedTextCache &cache) const
{
    const Matcher matcher(m_words);
    VelloraDocumentList found;
    for (const std::shared_ptr<VelloraDocument> &record : records) {
        if (meets(*record, matcher, cache))
            found.append(record);
    }
    cache.keepOnly(records);
    return found;
}
