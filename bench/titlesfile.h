// The records' titles one per line, the input of the `sort -f` reference of the list benchmarks.
#pragma once

#include "model/velloradocument.h"

#include <QFile>
#include <QString>

inline bool writeTitles(const VelloraDocumentList &records, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const std::shared_ptr<VelloraDocument> &record : records) {
        const QByteArray line = record->title().toUtf8() + '\n';
        if (file.write(line) != line.size())
            return false;
    }
    return file.flush();
}
