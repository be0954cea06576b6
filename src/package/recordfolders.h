#pragma once

#include "model/modeltypes.h"

#include <QSet>
#include <QString>
#include <QStringList>

// Which folders of "Files" the records need. A record needs the folder named by its identifier and
// the one that its path and preview path lie in (the same folder, unless the database was made by
// hand); any other folder there is left over from an import or a removal that was cut short.

[[nodiscard]] QSet<QString> recordFolderNames(const VelloraDocumentList &records);

// The names among `folderNames` that none of `records` needs.
[[nodiscard]] QStringList unreferencedFolders(const QStringList &folderNames,
                                              const VelloraDocumentList &records);

// The folders of "Files" in the package at `packagePath` that none of `records` needs, as found on
// disk (symbolic links and files are no record folders); empty when "Files" cannot be listed.
[[nodiscard]] QStringList unreferencedFoldersOnDisk(const QString &packagePath,
                                                    const VelloraDocumentList &records);
