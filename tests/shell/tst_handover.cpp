/*
 * Checks the handover helpers. absoluteArguments resolves relative paths and file URLs against a
 * given directory and leaves other URLs as they are. encode and decode must round-trip any list of
 * strings. decode returns an empty optional for anything that is not a JSON object holding an
 * all-string arguments array, or that is too long.
 */
#include "shell/handover.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestHandover : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void argumentsBecomeAbsolute()
    {
        // The rows are a bare name, a parent-directory path, an absolute path, a custom-scheme URL
        // and a percent-encoded file URL. Only the first two depend on the base directory:
        // "../x/Alt.vlrdoc" from /home/u/docs becomes /home/u/x/Alt.vlrdoc.
        const QStringList arguments{u"Belege.vlrdoc"_s, u"../x/Alt.vlrdoc"_s, u"/abs/A.vlrdoc"_s,
                                    u"vellora://preferences?a=1"_s, u"file:///home/u/F%C3%BC.vlrdoc"_s};
        // The file URL turns into a plain local path with its escapes decoded, while the vellora
        // URL keeps its query untouched.
        QCOMPARE(handover::absoluteArguments(arguments, u"/home/u/docs"_s),
                 (QStringList{u"/home/u/docs/Belege.vlrdoc"_s, u"/home/u/x/Alt.vlrdoc"_s, u"/abs/A.vlrdoc"_s,
                              u"vellora://preferences?a=1"_s, u"/home/u/Fü.vlrdoc"_s}));
    }

    void roundTrip()
    {
        // Spaces, a non-ASCII letter, an embedded NUL character and an empty entry must all
        // survive. Comparing against an optional also checks that decode reports success.
        const QStringList arguments{u"/a b/Ä.vlrdoc"_s, u"vellora://ACTION?x=\u0000y"_s, QString()};
        QCOMPARE(handover::decode(handover::encode(arguments)), std::optional<QStringList>(arguments));
    }

    void malformedMessagesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not json") << QByteArray("\xff\xfe garbage");
        QTest::newRow("array") << QByteArray(R"(["/a"])");
        QTest::newRow("no arguments") << QByteArray(R"({"files":["/a"]})");
        QTest::newRow("argument not a string") << QByteArray(R"({"arguments":["/a",3]})");
        // The payload alone is maximumMessageSize characters, so the wrapped message is longer
        // than the limit and is refused even though its structure is valid.
        QTest::newRow("too long") << QByteArray(R"({"arguments":[")") +
                                         QByteArray(handover::maximumMessageSize, 'a') + QByteArray(R"("]})");
    }

    void malformedMessagesAreRefused()
    {
        QFETCH(QByteArray, message);
        QVERIFY(!handover::decode(message));
    }
};

QTEST_GUILESS_MAIN(TestHandover)
#include "tst_handover.moc"
