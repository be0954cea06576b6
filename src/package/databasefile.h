#pragma once

#include "platform/keyed/keyedunarchiver.h"
#include "platform/keyed/keyedvalue.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The top-level dictionary of the database file "Vellora.vlrdb": version, kind, the open
// marker, the sealed container bytes with their seal, the settings and the saved selection.
struct DatabaseFile
{
    // Read as a single-precision number; 0 when absent.
    float dbVersion = 0.0f;
    qint64 dbKind = 0;
    bool isInitialDataCreated = false;
    bool isAlreadyOpen = false;
    // Left out of the file while absent.
    std::optional<QString> host;
    // The keyed archive of {"container": the container}, exactly as stored: the seal covers it.
    QByteArray companyData;
    QString companyString;
    // The VelloraPreferences object as archived.
    vellora::keyed::Value preferences;
    // {"documentsSelection": n, "groupsSelection": n}
    vellora::keyed::Value indexDictionary;
};

// The bytes of the database file; empty with a message when the values cannot be archived.
QByteArray encodeDatabaseFile(const DatabaseFile &database, QString *errorString);

// Reads a database file. Anything that is not a keyed archive of a dictionary with the expected
// kinds of value under the known keys gives nullopt and a message.
std::optional<DatabaseFile> decodeDatabaseFile(QByteArrayView bytes, QString *errorString);
// The same without copying the sealed archive, which may be larger than a hundred megabytes:
// companyData refers into `bytes` (QByteArray::fromRawData), which must outlive it.
std::optional<DatabaseFile> decodeDatabaseFileInPlace(QByteArrayView bytes, QString *errorString);

// The options every unarchiving of archive contents uses: our classes, a tree without shared
// records.
vellora::keyed::UnarchiveOptions archiveUnarchiveOptions();
