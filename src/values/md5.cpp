/*
 * Computes MD5 digests as lower-case hex text, through OpenSSL's MD5 when it can be fetched and
 * Qt's QCryptographicHash otherwise. The salted forms hash the hex digest followed directly by the
 * salt. Md5Stream holds either an OpenSSL context or the Qt hash; finish() hands back the digest
 * and restarts the stream, so it can be reused.
 */
#include "values/md5.h"

#include <QCryptographicHash>

#include <openssl/evp.h>

#include <array>

namespace {

using Digest = std::array<unsigned char, 16>;

// Fetched once: an implicit fetch on every call costs more than hashing a small file.
const EVP_MD *opensslMd5()
{
    // A function-local static is set up once, even across threads. When the fetch fails it stays
    // null for the rest of the process, and every call takes the Qt path.
    static EVP_MD *const md = EVP_MD_fetch(nullptr, "MD5", nullptr);
    return md;
}

// A fingerprint must never be made up. Where the OpenSSL configuration offers no MD5 (a FIPS-only
// provider set), Qt's own implementation gives the same digest.
Digest digestOf(QByteArrayView bytes)
{
    Digest digest{};
    unsigned int length = 0;
    // The OpenSSL digest counts only when the fetch, the call and the 16-byte length all succeed;
    // any failure falls through to Qt's hash.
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

QString hexText(const Digest &digest)
{
    // The high nibble comes first, so byte 0xa5 gives "a5"; 16 bytes give 32 characters.
    static constexpr char16_t hexDigits[] = u"0123456789abcdef";
    QString text(2 * qsizetype(digest.size()), Qt::Uninitialized);
    QChar *out = text.data();
    for (const unsigned char byte : digest) {
        *out++ = QChar(hexDigits[byte >> 4]);
        *out++ = QChar(hexDigits[byte & 0x0f]);
    }
    return text;
}

} // namespace

QString md5String(QByteArrayView bytes)
{
    return hexText(digestOf(bytes));
}

QString saltedMd5String(QByteArrayView bytes, const QString &salt)
{
    return saltedMd5StringFromDigest(md5String(bytes), salt);
}

QString saltedMd5StringFromDigest(const QString &digest, const QString &salt)
{
    // The hex digest is ASCII, so each character becomes exactly one byte; salt characters beyond
    // Latin-1 do not survive toLatin1.
    return md5String(QString(digest + salt).toLatin1());
}

// OpenSSL where it offers MD5, else Qt's implementation, as for whole buffers.
struct Md5Stream::State
{
    EVP_MD_CTX *context = nullptr;
    QCryptographicHash fallback{QCryptographicHash::Md5};

    void start()
    {
        const EVP_MD *md = opensslMd5();
        // The context is made once and reused on every restart. If its initialisation fails, it is
        // freed and set to null, which sends add() and finish() to the Qt hash.
        if (md && !context)
            context = EVP_MD_CTX_new();
        if (context && EVP_DigestInit_ex(context, md, nullptr) != 1) {
            EVP_MD_CTX_free(context);
            context = nullptr;
        }
        // Reset on every start so that the Qt path always begins from an empty hash.
        fallback.reset();
    }
};

Md5Stream::Md5Stream() : m_state(std::make_unique<State>())
{
    m_state->start();
}

Md5Stream::~Md5Stream()
{
    // The context may be null here when the Qt path was used; EVP_MD_CTX_free accepts null.
    EVP_MD_CTX_free(m_state->context);
}

void Md5Stream::add(QByteArrayView bytes)
{
    if (m_state->context)
        EVP_DigestUpdate(m_state->context, bytes.data(), static_cast<size_t>(bytes.size()));
    else
        m_state->fallback.addData(bytes);
}

QString Md5Stream::finish()
{
    Digest digest{};
    unsigned int length = 0;
    if (m_state->context) {
        EVP_DigestFinal_ex(m_state->context, digest.data(), &length);
    } else {
        const QByteArray result = m_state->fallback.result();
        std::copy(result.cbegin(), result.cend(), digest.begin());
    }
    // Restarting here lets the next add() begin a new digest.
    m_state->start();
    return hexText(digest);
}
