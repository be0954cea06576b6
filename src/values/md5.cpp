#include "values/md5.h"

#include <QCryptographicHash>

#include <openssl/evp.h>

#include <array>

namespace {

using Digest = std::array<unsigned char, 16>;

// Fetched once: an implicit fetch on every call costs more than hashing a small file.
const EVP_MD *opensslMd5()
{
    static EVP_MD *const md = EVP_MD_fetch(nullptr, "MD5", nullptr);
    return md;
}

// A fingerprint must never be made up. Where the OpenSSL configuration offers no MD5 (a FIPS-only
// provider set), Qt's own implementation gives the same digest.
Digest digestOf(QByteArrayView bytes)
{
    Digest digest{};
    unsigned int length = 0;
    if (const EVP_MD *md = opensslMd5(); md &&
                                         EVP_Digest(bytes.data(), static_cast<size_t>(bytes.size()),
                                                    digest.data(), &length, md, nullptr) == 1 &&
                                         length == digest.size()) {
        return digest;
    }
    const QByteArray fallback = QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
    std::copy(fallback.cbegin(), fallback.cend(), digest.begin());
    return digest;
}

} // namespace

QString md5String(QByteArrayView bytes)
{
    static constexpr char16_t hexDigits[] = u"0123456789abcdef";
    const Digest digest = digestOf(bytes);
    QString text(2 * qsizetype(digest.size()), Qt::Uninitialized);
    QChar *out = text.data();
    for (const unsigned char byte : digest) {
        *out++ = QChar(hexDigits[byte >> 4]);
        *out++ = QChar(hexDigits[byte & 0x0f]);
    }
    return text;
}

QString saltedMd5String(QByteArrayView bytes, const QString &salt)
{
    return saltedMd5StringFromDigest(md5String(bytes), salt);
}

QString saltedMd5StringFromDigest(const QString &digest, const QString &salt)
{
    return md5String(QString(digest + salt).toLatin1());
}
