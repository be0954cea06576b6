#pragma once

#include <QByteArrayView>
#include <QString>

// The MD5 digest (RFC 1321) of all bytes as 32 lower-case hexadecimal digits. Fingerprints and
// seals are compared as these texts, so the spelling is part of the archive format.
QString md5String(QByteArrayView bytes);

// A record's fingerprint and the archive's seal: md5String of the ASCII text made of the bytes'
// own md5String followed directly by the salt.
QString saltedMd5String(QByteArrayView bytes, const QString &salt);

// The same from a digest text already computed over the bytes (for files hashed as a stream).
QString saltedMd5StringFromDigest(const QString &digest, const QString &salt);
