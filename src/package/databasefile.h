#pragma once

#include "platform/keyed/keyedunarchiver.h"
#include "platform/keyed/keyedvalue.h"
#include "values/date.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// An opening at which the sealed container bytes did not match their seal: the archive had been
// changed outside the program. Kept in the database file so that later saves, which seal the
// bytes anew, do not erase the evidence.
struct SealMismatch
{
    // When the mismatch was found.
    Date date;
    // Where: the host text of the computer and user that opened the archive (as in "host").
    QString host;

    friend bool operator==(const SealMismatch &, const SealMismatch &) = default;
};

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
    // "sealMismatches": every seal mismatch found at opening, oldest first, as dictionaries
    // {"date": date, "host": text}; left out of the file while there is none.
    QList<SealMismatch> sealMismatches;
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
