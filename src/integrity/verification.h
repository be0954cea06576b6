#pragma once

#include "platform/filewrapper/filewrapper.h"

#include <QString>
#include <QStringList>

// What a verification found, and the lines of the integrity log when anything is not intact.
struct VerificationReport
{
    // The seal and every stored file are intact, and no change outside the program is recorded.
    bool intact = false;
    // The seal, the database or a stored file was found damaged or altered.
    bool damaged = false;
    // An opening found the seal broken: the archive was changed outside the program, even if a
    // later save sealed it anew.
    bool changedOutside = false;
    // A file could not be read (a disk error), so it could not be checked.
    bool unreadable = false;
    QString failureText;
    // Lines about findings that are no damage: record folders that no record refers to, left by an
    // import or a removal that was cut short (the next save removes them).
    QStringList notes;
};

// The dictionary key of the verdict shown for `report`: damage comes first, then a recorded
// change outside the program, then a read error.
QString verdictKey(const VerificationReport &report);

// Verifies the archive as stored in its database file `database` (the file the archive was read
// from or last saved to): the seal over the sealed container bytes; when it holds, every stored
// file of the records decoded from those very bytes against its fingerprint, in record order; and
// the seal mismatches recorded at earlier openings, which come first in the log. Runs on any
// thread; files are hashed on several threads at once, but the failure lines keep the records'
// order. Only the records' files are checked; record folders that no record refers to are listed
// as notes.
VerificationReport verifyArchive(const vellora::FileWrapper::Pointer &database, const QString &salt,
                                 const QString &packagePath);
