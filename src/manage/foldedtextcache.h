#pragma once

#include "model/modeltypes.h"

#include <QStringList>

#include <string>
#include <unordered_map>

// The searched fields of records as the search compares them, folded once per record and kept
// until the record changes: tags, title, name, comment, note, extension, voucher number and
// extracted text, each folded (searchFolded) and followed by a NUL byte. A folded word without a
// NUL that occurs in this text therefore occurs inside one field.
class FoldedTextCache final
{
public:
    const std::string &text(const VelloraDocument &record);

    // Forgets the records that are not among `records`, once it holds more than those.
    void keepOnly(const VelloraDocumentList &records);

    // The searched fields, unfolded, in the order above.
    static QStringList searchedFields(const VelloraDocument &record);

private:
    struct Entry
    {
        quint64 stamp = 0;
        std::string text;
    };
    // Keyed by address; the record's change stamp (never 0, the stamp of a new entry), unique within the process, tells a changed
    // record and a new record at a reused address from the one folded.
    std::unordered_map<const VelloraDocument *, Entry> m_entries;
};
