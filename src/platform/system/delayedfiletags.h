#pragma once

#include <QString>
#include <QStringList>

// Sets a freshly written file's tags 0.18 s later on the main thread, as the desktop does after a
// copy. A failure is only logged ("NSURLTagNamesKey.Error: …", "ERRORwritingTags!"): the file
// stays as it is and whatever wrote it goes on.
void writeFileTagsLater(const QString &path, const QStringList &tags);
