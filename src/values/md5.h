#pragma once

#include <QByteArrayView>
#include <QString>

// The MD5 digest (RFC 1321) of all bytes as 32 lower-case hexadecimal digits. Fingerprints and
// seals are compared as these texts, so the spelling is part of the archive format.
QString md5String(QByteArrayView bytes);
