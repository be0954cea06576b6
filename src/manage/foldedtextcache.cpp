#include "manage/foldedtextcache.h"

#include "model/velloradocument.h"
#include "values/searchfolding.h"

#include <unordered_set>

QStringList FoldedTextCache::searchedFields(const VelloraDocument &record)
{
    return {record.tagsAsString(), record.title(),      record.name(),       record.comment(),
            record.note(),         record.extension(), record.slipNumber(), record.contentString()};
}

const std::string &FoldedTextCache::text(const VelloraDocument &record)
{
    // The stamp is read before the fields: a change made while folding shows as stale next time.
    const quint64 stamp = record.changeStamp();
    Entry &entry = m_entries[&record];
    if (entry.stamp != stamp) {
        entry.text.clear();
        for (const QString &field : searchedFields(record)) {
            appendSearchFolded(field, entry.text);
            entry.text += '\0';
        }
        entry.text.shrink_to_fit();
        entry.stamp = stamp;
    }
    return entry.text;
}

void FoldedTextCache::keepOnly(const VelloraDocumentList &records)
{
    if (m_entries.size() <= size_t(records.size()))
        return;
    std::unordered_set<const VelloraDocument *> present;
    present.reserve(size_t(records.size()));
    for (const std::shared_ptr<VelloraDocument> &record : records)
        present.insert(record.get());
    std::erase_if(m_entries, [&](const auto &entry) { return !present.contains(entry.first); });
}
