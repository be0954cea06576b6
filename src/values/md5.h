#pragma once

#include <QByteArrayView>
#include <QString>

#include <memory>

// The MD5 digest (RFC 1321) of all bytes as 32 lower-case hexadecimal digits. Fingerprints and
// seals are compared as these texts, so the spelling is part of the archive format.
QString md5String(QByteArrayView bytes);

// A record's fingerprint and the archive's seal: md5String of the ASCII text made of the bytes'
// own md5String followed directly by the salt.
QString saltedMd5String(QByteArrayView bytes, const QString &salt);

// The same from a digest text already computed over the bytes (for files hashed as a stream).
QString saltedMd5StringFromDigest(const QString &digest, const QString &salt);

// MD5 over bytes handed over piece by piece, for files hashed while they are read or copied.
class Md5Stream final
{
public:
    Md5Stream();
    ~Md5Stream();
    Md5Stream(const Md5Stream &) = delete;
    Md5Stream &operator=(const Md5Stream &) = delete;

    void add(QByteArrayView bytes);
    // The digest of everything added, as md5String() spells it; the stream starts over.
    [[nodiscard]] QString finish();

private:
    struct State;
    std::unique_ptr<State> m_state;
};
