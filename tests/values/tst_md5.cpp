/*
 * Checks md5String against published MD5 test vectors, against Qt's own MD5 over random data of
 * chosen sizes, and on a view into part of a buffer. The output is expected as 32 lower-case hex
 * digits. A last test runs only under an OpenSSL setup that lacks MD5; there it first makes sure
 * OpenSSL really refuses MD5, and then checks that the digest is still correct.
 */
#include "values/md5.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#include <openssl/evp.h>

using namespace Qt::StringLiterals;

class TestMd5 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void knownDigests_data();
    void knownDigests();
    void sameAsIndependentImplementation_data();
    void sameAsIndependentImplementation();
    void digestsOnlyTheViewedBytes();
    void fallbackWhenOpensslHasNoMd5();
};

void TestMd5::knownDigests_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("digest");

    // The test suite of RFC 1321, appendix A.5.
    QTest::newRow("rfc1321 empty") << QByteArray() << u"d41d8cd98f00b204e9800998ecf8427e"_s;
    // Single-byte input, the smallest non-empty message.
    QTest::newRow("rfc1321 a") << "a"_ba << u"0cc175b9c0f1b6a831c399e269772661"_s;
    QTest::newRow("rfc1321 abc") << "abc"_ba << u"900150983cd24fb0d6963f7d28e17f72"_s;
    QTest::newRow("rfc1321 message digest") << "message digest"_ba << u"f96b697d7cb7938d525a2f31aaf161d0"_s;
    QTest::newRow("rfc1321 alphabet")
        << "abcdefghijklmnopqrstuvwxyz"_ba << u"c3fcd3d76192e4007dfb496cca67e13b"_s;
    QTest::newRow("rfc1321 alphanumerics")
        << "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"_ba
        << u"d174ab98d277d9f5a5611c2c9f419d9f"_s;
    QTest::newRow("rfc1321 eight times 1234567890")
        << QByteArray("1234567890").repeated(8) << u"57edf4a22be3c955ac49da2e2107b67a"_s;

    // Every byte is written as two digits, a leading zero included.
    QTest::newRow("first byte 0x00") << "168"_ba << u"006f52e9102a8d3be2fe5614f42ba989"_s;
    QTest::newRow("first byte 0x02") << "27"_ba << u"02e74f10e0327ad868d138f2b4fdd6f0"_s;
    // Bytes are bytes: NUL does not end the input.
    QTest::newRow("three NUL bytes") << QByteArray(3, '\0') << u"693e9af84d3dfcc71e640e005bdc5e2e"_s;
    // A long input that spans many 64-byte blocks and checks the length counter in the padding.
    QTest::newRow("a million a") << QByteArray(1000000, 'a') << u"7707d6ae4e027c70eea2a935c2296f21"_s;
}

void TestMd5::knownDigests()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, digest);
    QCOMPARE(md5String(bytes), digest);
}

void TestMd5::sameAsIndependentImplementation_data()
{
    QTest::addColumn<qsizetype>("size");
    // Around the 64-byte block and the 56-byte padding boundary, and a large odd size.
    for (const qsizetype size : {1, 55, 56, 57, 63, 64, 65, 119, 120, 128, 4 * 1024 * 1024 + 3}) {
        QTest::addRow("%lld bytes", static_cast<long long>(size)) << size;
    }
}

void TestMd5::sameAsIndependentImplementation()
{
    QFETCH(qsizetype, size);
    // Left uninitialized because the loop below overwrites every byte.
    QByteArray bytes(size, Qt::Uninitialized);
    // Seeded with the size, so each row always hashes the same bytes and a failure can be
    // reproduced.
    QRandomGenerator generator(static_cast<quint32>(size));
    for (char &byte : bytes) {
        byte = static_cast<char>(generator.bounded(256));
    }
    const QString digest = md5String(bytes);
    // Checks the form separately, so a case or length fault shows up even before the comparison
    // with Qt.
    QVERIFY(QRegularExpression(u"^[0-9a-f]{32}$"_s).match(digest).hasMatch());
    // QCryptographicHash serves as the second implementation; toHex gives lower-case digits, the
    // same form md5String is expected to use.
    QCOMPARE(digest, QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()));
}

void TestMd5::digestsOnlyTheViewedBytes()
{
    const QByteArray buffer = "xxabcxx"_ba;
    // The view covers only "abc" in the middle, so the expected digest is that of "abc"; bytes
    // outside the view must not count.
    QCOMPARE(md5String(QByteArrayView(buffer).sliced(2, 3)), u"900150983cd24fb0d6963f7d28e17f72"_s);
}

// The test runs a second time under an OpenSSL configuration without MD5; this makes sure that
// run really exercises the fallback.
void TestMd5::fallbackWhenOpensslHasNoMd5()
{
    // Outside that configuration OpenSSL has MD5 and this test would not reach the fallback, so it
    // skips.
    if (!qEnvironmentVariableIsSet("VELLORA_TEST_OPENSSL_WITHOUT_MD5")) {
        QSKIP("Runs only under the OpenSSL configuration without MD5");
    }
    // EVP_MD_fetch returns null when no provider offers MD5; only the null check on the pointer is
    // used after freeing it.
    EVP_MD *md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
    EVP_MD_free(md5);
    QVERIFY2(!md5, "OpenSSL still offers MD5: the fallback is not exercised");
    // The same RFC 1321 "abc" vector, now computed without OpenSSL's MD5.
    QCOMPARE(md5String("abc"), u"900150983cd24fb0d6963f7d28e17f72"_s);
}

QTEST_GUILESS_MAIN(TestMd5)
#include "tst_md5.moc"
