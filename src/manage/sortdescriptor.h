#pragma once

#include "model/modeltypes.h"

#include <QString>

class VelloraPreferences;

// The single key that orders the documents list and the search results, and its direction.
struct SortDescriptor
{
    enum class Key {
        FileDate,
        DateAdded,
        CreationDate,
        ModificationDate,
        SlipNumber,
        Title,
        TagsAsString,
        FileKind,
        FileSize,
    };

    Key key = Key::FileDate;
    bool ascending = false;

    // The archive setting's order number picks the key; numbers outside the table order by the
    // date added.
    static SortDescriptor forSortOrder(qint64 sortOrder, bool ascending);
    // From the archive's "sortOrder" and "sortKind" settings.
    static SortDescriptor fromSettings(const VelloraPreferences &settings);

    // The record field the key reads, by its name ("fileDate", "tagsAsString", …).
    QString keyName() const;

    friend bool operator==(const SortDescriptor &, const SortDescriptor &) = default;
};

// Orders the records by the descriptor: dates by time, voucher numbers and titles by the
// locale's collation ignoring case with numbers inside the text by value, tags and kinds by
// plain text, sizes by value. An absent value comes before every present one in ascending
// order. Records with equal keys keep their order.
void sortRecords(VelloraDocumentList &records, const SortDescriptor &descriptor);
