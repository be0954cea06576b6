#pragma once

#include "platform/filewrapper/filewrapper.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// A package whose database is a stand-in: plain text that names its version and lists the record
// folders, so that the tests can tell which records a database on disk needs. The records' files
// are derived from their identifiers, so a checker knows every byte they must hold.
namespace storetest {

// A record folder's files, name → bytes.
using RecordFiles = QMap<QString, QByteArray>;

[[nodiscard]] RecordFiles recordFiles(const QString &identifier);
// With a `stagingFolder`, the entry file is an unnamed file made there, as an import leaves it,
// which the save links into place (held in memory where the disk refuses it); the preview is
// held in memory.
[[nodiscard]] vellora::FileWrapper::Pointer recordNode(const QString &identifier,
                                                       const QString &stagingFolder = QString());

// `padding` bytes are appended, to make a database larger than a page of a small disk.
[[nodiscard]] QByteArray standInDatabase(const QString &version, const QStringList &records,
                                         qsizetype padding = 0);
[[nodiscard]] std::optional<QStringList> databaseRecords(const QByteArray &database);

// One save: the package before it (no package at all when `databaseBefore` is empty) and after it.
struct Scenario
{
    QString name;
    QStringList recordsBefore;
    QStringList recordsAfter;
    QByteArray databaseBefore;
    QByteArray databaseAfter;

    [[nodiscard]] bool createsPackage() const { return databaseBefore.isEmpty(); }
    // Records that either version lists: the only folders that may stand under a final name.
    [[nodiscard]] QStringList knownRecords() const;
};

// "update": a package of three records gains three and loses one. "create": the first save of a
// package of three records.
[[nodiscard]] Scenario scenario(const QString &name);

// Lays the package out as it is before the save, with plain file writes.
[[nodiscard]] bool writePackageBefore(const QString &packagePath, const Scenario &scenario);

// The tree that the archive would hand to the save: the package as read, with the scenario's
// changes made in memory.
[[nodiscard]] vellora::FileWrapper::Pointer treeToSave(const QString &packagePath, const Scenario &scenario,
                                                       QString *errorString);

} // namespace storetest
