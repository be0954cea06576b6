#pragma once

#include "model/modeltypes.h"
#include "values/date.h"

#include <QStringList>

#include <optional>
#include <string>
#include <vector>

class FoldedTextCache;

// The words of a search text: every run of spaces counts as one space, then one leading and one
// trailing space are dropped and the text is split at the spaces left. Only the space character
// separates words; tabs and other blanks are part of them.
QStringList searchWords(const QString &text);

// Whether the whole text matches the pattern, in which "*" stands for any run of characters
// and "?" for one character; every other character stands for itself, case included.
bool matchesLikePattern(QStringView text, QStringView pattern);

// The conditions of a search, all of which a record must meet: its document date within a
// period of whole days, its file kind matching a pattern, and every word occurring, ignoring
// case and diacritics, in one of its searched fields (see FoldedTextCache).
class SearchPredicate final
{
public:
    // From the start of the first date's day to the end of the last date's day. A record without
    // a document date, or a period with a bound missing, matches nothing.
    void setPeriod(const std::optional<Date> &startDate, const std::optional<Date> &endDate);
    void setFileKindPattern(const QString &pattern);
    void setWords(const QStringList &words);

    bool hasConditions() const { return m_hasPeriod || m_kindPattern || !m_words.empty(); }

    // The records that meet every condition, in their order.
    VelloraDocumentList filter(const VelloraDocumentList &records, FoldedTextCache &cache) const;

private:
    class Matcher;
    // The conditions other than the words.
    bool meets(const VelloraDocument &record) const;

    bool m_hasPeriod = false;
    std::optional<Date> m_periodStart;
    // The first moment after the period: a record dated in the last second of the day, a
    // fraction after 23:59:59, still belongs to it.
    std::optional<Date> m_periodEnd;
    std::optional<QString> m_kindPattern;
    std::vector<std::string> m_words;
};
