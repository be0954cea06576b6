#pragma once

#include "package/databasefile.h"

#include <QFile>
#include <QString>

#include <functional>

// Rewrites the stored database file of a package with a change, as a hand edit would.
inline bool editDatabase(const QString &packagePath, const std::function<void(DatabaseFile &)> &edit)
{
    QFile file(packagePath + QStringLiteral("/Vellora.vlrdb"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    std::optional<DatabaseFile> database = decodeDatabaseFile(file.readAll(), nullptr);
    file.close();
    if (!database)
        return false;
    edit(*database);
    const QByteArray bytes = encodeDatabaseFile(*database, nullptr);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}
