#pragma once

#include "model/modeltypes.h"

#include <QString>
#include <QStringList>

// What a verification found: whether the seal and every stored file are intact, and the lines
// of the integrity log when they are not.
struct VerificationReport
{
    bool intact = false;
    QString failureText;
    // Lines about findings that are no damage: record folders that no record refers to, left by an
    // import or a removal that was cut short (the next save removes them).
    QStringList notes;
};

// Checks the seal over the sealed container bytes (given by their md5String) against the stored
// seal, then, when the seal holds, every record's stored file against its fingerprint, in record
// order. Runs on any thread; files are hashed on several threads at once, but the failure lines
// keep the records' order. Only the records' files are checked; the record folders that no record
// refers to are listed as notes.
VerificationReport verifyArchive(const QString &sealedBytesDigest, const QString &companyString,
                                 const QString &salt, const QString &packagePath,
                                 const VelloraDocumentList &records);
