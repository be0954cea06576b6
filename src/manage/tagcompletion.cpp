/*
 * Collects the distinct tags of an archive's groups and filters them into completions for the text
 * being typed.
 */
#include "manage/tagcompletion.h"

#include "model/velloradocument.h"
#include "model/velloragroup.h"

#include <QSet>

#include <algorithm>

QStringList allTags(const VelloraGroupList &groups)
{
    QStringList tags;
    // The set gives fast duplicate checks, and the list keeps the order of first use for the
    // stable sort.
    QSet<QString> seen;
    for (const std::shared_ptr<VelloraGroup> &group : groups) {
        for (const std::shared_ptr<VelloraDocument> &record : group->documents()) {
            for (const QString &tag : record->tags()) {
                if (!seen.contains(tag)) {
                    seen.insert(tag);
                    tags.append(tag);
                }
            }
        }
    }
    std::stable_sort(tags.begin(), tags.end(), [](const QString &left, const QString &right) {
        return QString::compare(left, right, Qt::CaseInsensitive) < 0;
    });
    return tags;
}

QStringList tagCompletions(const QStringList &tags, const QString &typed)
{
    QStringList completions;
    for (const QString &tag : tags) {
        // The typed text itself is left out, so a fully typed tag offers no completion. An empty
        // typed text matches every non-empty tag.
        if (tag.startsWith(typed, Qt::CaseSensitive) && tag != typed)
            completions.append(tag);
    }
    return completions;
}
