#include "manage/foldedtextcache.h"

#include "model/velloradocument.h"
#include "values/searchfolding.h"

#include <unordered_map>

QStringList FoldedTextCache::searchedFields(const VelloraDocument &record)
{
    return {record.tagsAsString(), record.title(),     record.name(),       record.comment(),
            record.note(),         record.extension(), record.slipNumber(), record.contentString()};
}

std::string FoldedTextCache::foldedText(const VelloraDocument &record)
{
    std::string text;
    for (const QString &field : searchedFields(record)) {
        appendSearchFolded(field, text);
        text += '\0';
    }
    return text;
}

void FoldedTextCache::setRecords(const VelloraDocumentList &records)
{
    const bool same =
        size_t(records.size()) == m_entries.size() &&
        std::equal(records.begin(), records.end(), m_entries.begin(),
                   [](const auto &record, const Entry &entry) { return record.get() == entry.record; });
    if (!same)
        follow(records);
    compact();
}

void FoldedTextCache::follow(const VelloraDocumentList &records)
{
    std::unordered_map<const VelloraDocument *, Entry> previous;
    previous.reserve(m_entries.size());
    for (const Entry &entry : m_entries)
        previous.emplace(entry.record, entry);
    std::vector<Entry> entries;
    entries.reserve(size_t(records.size()));
    size_t used = 0;
    for (const std::shared_ptr<VelloraDocument> &record : records) {
        const auto found = previous.find(record.get());
        if (found == previous.end()) {
            entries.push_back({record.get()});
        } else {
            entries.push_back(found->second);
            used += found->second.length;
            // A record listed twice gets a text of its own the second time.
            previous.erase(found);
        }
    }
    m_entries = std::move(entries);
    m_unused = m_block.size() - used;
}

std::string_view FoldedTextCache::text(qsizetype index)
{
    Entry &entry = m_entries[size_t(index)];
#if defined(__GNUC__)
    // Records lie anywhere on the heap, and reading a change stamp would wait for memory once per
    // record. A search asks for the texts in order, so a record a few places on is fetched meanwhile.
    constexpr size_t fetchAhead = 8;
    if (size_t(index) + fetchAhead < m_entries.size())
        __builtin_prefetch(m_entries[size_t(index) + fetchAhead].record);
#endif
    // Addresses may be reused by new records, but change stamps never repeat. The stamp is read
    // before the fields: a change made while folding shows as stale next time.
    const quint64 stamp = entry.record->changeStamp();
    if (entry.stamp != stamp) {
        m_unused += entry.length;
        entry.offset = m_block.size();
        m_block += foldedText(*entry.record);
        entry.length = m_block.size() - entry.offset;
        entry.stamp = stamp;
    }
    return std::string_view(m_block).substr(entry.offset, entry.length);
}

void FoldedTextCache::compact()
{
    if (m_unused <= m_block.size() / 2)
        return;
    std::string block;
    block.reserve(m_block.size() - m_unused);
    for (Entry &entry : m_entries) {
        const size_t offset = block.size();
        block.append(m_block, entry.offset, entry.length);
        entry.offset = offset;
    }
    m_block = std::move(block);
    m_unused = 0;
}
