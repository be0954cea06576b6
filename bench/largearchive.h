/*
 * Builds an in-memory archive of largeArchiveGroupCount groups of records, each record with a log
 * entry tied to it by its unique ID. Both lists reach the container only at the end. Records share
 * most field values and differ by their indices, IDs and sizes. No file is written to the paths
 * they name.
 */
#pragma once

#include "model/velloracontainer.h"
#include "model/velloradocument.h"
#include "model/velloragroup.h"
#include "model/velloralogobject.h"
#include "package/document.h"

// Fills a new archive with `records` invoice-like records in largeArchiveGroupCount groups,
// each with its audit entry, the way a large archive looks after years of use.
inline constexpr int largeArchiveGroupCount = 100;

inline void fillLargeArchive(Document &document, int records)
{
    using namespace Qt::StringLiterals;
    constexpr int groupCount = largeArchiveGroupCount;
    const QString content = u"Rechnung Nr. %1 Kfz-Werkstatt Müller GmbH Ölwechsel Inspektion Bremsen vorne "
                            "Summe netto 412,50 EUR zzgl. 19 % USt. zahlbar innerhalb 14 Tagen ohne Abzug"_s;
    VelloraGroupList groups;
    VelloraLogObjectList logs;
    // Integer division drops any remainder. For example, 100,050 gives 1000 per group, 100,000
    // records in all. Fewer than 100 gives none.
    const int perGroup = records / groupCount;
    for (int g = 0; g < groupCount; ++g) {
        auto group = VelloraGroup::create();
        group->setGroupTitle(u"Belege %1"_s.arg(2000 + g));
        VelloraDocumentList documents;
        for (int r = 0; r < perGroup; ++r) {
            auto record = VelloraDocument::create();
            const QString name = u"Scan_%1_%2"_s.arg(g).arg(r);
            record->setName(name);
            // g * perGroup + r numbers the records 0 to perGroup × groupCount − 1 across all
            // groups, so titles and slip numbers do not repeat.
            record->setTitle(u"Rechnung %1"_s.arg(g * perGroup + r));
            record->setExtension(u"pdf"_s);
            record->setFileKind(u"PDF document"_s);
            record->setPath(u"Files/%1/%2"_s.arg(record->uniqueID(), name));
            record->setIconPath(record->path() + u".png"_s);
            record->setString(u"0123456789abcdef0123456789abcdef"_s);
            record->setSlipNumber(u"RE-%1"_s.arg(g * perGroup + r));
            // Only %1 is replaced, with the index within the group, so the same content recurs in
            // every group.
            record->setContentString(content.arg(r));
            record->setFileSize(qint64(100000 + r));
            record->setTags({u"Steuer"_s, u"Kfz"_s});
            documents.append(record);

            auto entry = VelloraLogObject::create();
            entry->setObjectUniqueID(record->uniqueID());
            entry->setLogText(u"\tLOG_TIME: 12.12.26, 14:00 (created)\n\tID: %1\n\tOriginal name: %2\n"_s.arg(
                record->uniqueID(), name));
            logs.append(entry);
        }
        group->setDocuments(documents);
        groups.append(group);
    }
    // Groups and logs are handed over only after every record and entry exists.
    document.container()->setGroups(groups);
    document.container()->setLogs(logs);
}
