#pragma once

#include "model/modeltypes.h"

#include <QStringList>

#include <string>
#include <string_view>
#include <vector>

// The searched fields of a list of records as the search compares them, folded once per record
// and kept until the record changes: tags, title, name, comment, note, extension, voucher number
// and extracted text, each folded (searchFolded) and followed by a NUL byte. A folded word
// without a NUL that occurs in such a text therefore occurs inside one field.
//
// The texts lie one after another in one block, in the order of the records, so that a search
// reads memory front to back as a text search tool reads a file.
class FoldedTextCache final
{
public:
    // Follows the list of records; texts of records folded before and unchanged are kept.
    void setRecords(const VelloraDocumentList &records);

    // The text of the record at `index` of that list, folded again first if the record changed
    // since. Valid until the next call of a non-const function.
    std::string_view text(qsizetype index);

    // The searched fields of one record, unfolded, in the order above.
    static QStringList searchedFields(const VelloraDocument &record);
    static std::string foldedText(const VelloraDocument &record);

private:
    struct Entry
    {
        const VelloraDocument *record = nullptr;
        // The record's change stamp when folded; never 0, which marks an entry not yet folded.
        quint64 stamp = 0;
        size_t offset = 0;
        size_t length = 0;
    };

    void follow(const VelloraDocumentList &records);
    void compact();

    std::vector<Entry> m_entries;
    std::string m_block;
    // Bytes of the block that belong to no entry any more.
    size_t m_unused = 0;
};
