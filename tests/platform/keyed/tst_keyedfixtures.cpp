// Archives written by the platform's own archiver: they must decode to what their makers put
// in, and survive being archived again by us.

#include "platform/keyed/keyedarchiver.h"
#include "platform/keyed/keyedunarchiver.h"

#include <QFile>
#include <QTest>

#include <bit>

using namespace Qt::StringLiterals;
using vellora::keyed::Mutability;
using vellora::keyed::TopLevel;
using vellora::keyed::UnarchiveOptions;
using vellora::keyed::Value;

Q_DECLARE_METATYPE(vellora::keyed::TopLevel)

namespace {

// Reads a fixture from the directory named by VELLORA_KEYED_FIXTURES. A missing file ends the
// whole test run through qFatal instead of failing one row.
QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(VELLORA_KEYED_FIXTURES) + u'/' + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(file.fileName()));
    return file.readAll();
}

// Options that admit the custom class Note, which note.plist holds at its root.
UnarchiveOptions allowingNote()
{
    UnarchiveOptions options;
    options.customClasses = {u"Note"_s};
    return options;
}

const Value helloWorld = Value::string(u"Hello, World!"_s);

} // namespace

class TestKeyedFixtures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodesToWhatWasArchived_data();
    void decodesToWhatWasArchived();
    void dateKeepsItsBits();
    void customClassMustBeAllowed();
    void cycleIsRefused();
    void archiveWithoutRootKeyHasNoRoot();
    void reencodesToEqualValues_data();
    void reencodesToEqualValues();
};

void TestKeyedFixtures::decodesToWhatWasArchived_data()
{
    // Each row pairs a fixture with its expected top-level entries, as key and value pairs in the
    // file's order.
    QTest::addColumn<QString>("file");
    QTest::addColumn<TopLevel>("expected");

    // Fields in the order the file stores them; "date" and "published" were written in place
    // (encodeInt:, encodeBool:), the others as references.
    const Value note =
        Value::object({u"Note"_s, u"NSObject"_s},
                      {{u"array"_s, Value::array({helloWorld, Value::integer(42), Value::boolean(true)})},
                       {u"author"_s, Value::string(u"Michael Wright"_s)},
                       {u"title"_s, Value::string(u"Some cool title"_s)},
                       {u"published"_s, Value::boolean(true)},
                       {u"date"_s, Value::integer(2025)}});
    QTest::newRow("custom object") << u"note.plist"_s << TopLevel{{u"root"_s, note}};

    const Value simpleDict = Value::dictionary(
        {{u"Array key"_s, Value::array({Value::integer(1), Value::integer(2), Value::integer(3)})},
         {u"First key"_s, Value::string(u"First value"_s)},
         {u"Second key"_s, Value::string(u"Second value"_s)}});
    QTest::newRow("dictionary") << u"simpleDict.plist"_s << TopLevel{{u"root"_s, simpleDict}};

    QTest::newRow("mutable data as an object")
        << u"nsData.plist"_s << TopLevel{{u"root"_s, Value::data("Some data!"_ba, Mutability::Mutable)}};

    QTest::newRow("date") << u"date.bin.plist"_s << TopLevel{{u"root"_s, Value::date(1210536312.0)}};

    // Four objects archived without keys, in the order the file lists "$top".
    const Value one = Value::integer(1);
    const Value yes = Value::boolean(true);
    const Value no = Value::boolean(false);
    const Value fortyTwo = Value::integer(42);
    const Value array =
        Value::array({one, one, Value::real(1.0), Value::real(1.5), Value::data("asdfasdfadsfadsf"_ba), yes,
                      helloWorld, helloWorld, helloWorld, no, no, fortyTwo});
    // arrays.bin has no "root" key, so only unarchiveTopLevel reads it;
    // archiveWithoutRootKeyHasNoRoot checks that unarchive refuses the same file.
    QTest::newRow("generic top-level keys")
        << u"arrays.bin"_s
        << TopLevel{{u"$2"_s, Value::set({yes})},
                    {u"$1"_s, Value::array({yes, helloWorld, fortyTwo}, Mutability::Mutable)},
                    {u"$0"_s, array},
                    {u"$3"_s, Value::set({fortyTwo, yes, helloWorld}, Mutability::Mutable)}};
}

void TestKeyedFixtures::decodesToWhatWasArchived()
{
    QFETCH(QString, file);
    QFETCH(TopLevel, expected);

    QString error;
    const std::optional<TopLevel> top =
        vellora::keyed::unarchiveTopLevel(fixture(file), allowingNote(), &error);
    QVERIFY2(top, qPrintable(error));
    // Size and order must both match: entry i decoded is compared with entry i expected, and a
    // value mismatch reports its key.
    QCOMPARE(top->size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        QCOMPARE(top->at(i).first, expected.at(i).first);
        QVERIFY2(top->at(i).second == expected.at(i).second, qPrintable(expected.at(i).first));
    }
}

void TestKeyedFixtures::dateKeepsItsBits()
{
    const std::optional<Value> date = vellora::keyed::unarchive(fixture(u"date.bin.plist"_s), {});
    QVERIFY(date);
    // The next check compares bit patterns instead of doubles, so it demands the exact stored
    // time, not a fuzzily equal one.
    QCOMPARE(date->type(), Value::Type::Date);
    // 2039-05-12T20:05:12Z, exactly.
    QCOMPARE(std::bit_cast<quint64>(date->toDate()), std::bit_cast<quint64>(1210536312.0));
}

void TestKeyedFixtures::customClassMustBeAllowed()
{
    QString error;
    // With empty options Note is not allowed, so the fixture that decodes in
    // decodesToWhatWasArchived is refused at its root, object 1.
    QVERIFY(!vellora::keyed::unarchive(fixture(u"note.plist"_s), {}, &error));
    QCOMPARE(error, u"class \"Note\" of object 1 is not allowed"_s);
}

void TestKeyedFixtures::cycleIsRefused()
{
    QString error;
    QVERIFY(!vellora::keyed::unarchive(fixture(u"circularReference.plist"_s), {}, &error));
    QCOMPARE(
        error,
        u"reference cycle: object 1 is reached again from inside itself, in \"NS.objects\" of object 1"_s);
}

void TestKeyedFixtures::archiveWithoutRootKeyHasNoRoot()
{
    QString error;
    // unarchive needs a "root" entry in $top, and this fixture only has the keys $0 to $3.
    QVERIFY(!vellora::keyed::unarchive(fixture(u"arrays.bin"_s), {}, &error));
    QCOMPARE(error, u"the keyed archive has no \"root\" object"_s);
}

void TestKeyedFixtures::reencodesToEqualValues_data()
{
    QTest::addColumn<QString>("file");
    for (const char *name :
         {"note.plist", "simpleDict.plist", "nsData.plist", "date.bin.plist", "arrays.bin"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestKeyedFixtures::reencodesToEqualValues()
{
    QFETCH(QString, file);

    QString error;
    const std::optional<TopLevel> decoded =
        vellora::keyed::unarchiveTopLevel(fixture(file), allowingNote(), &error);
    QVERIFY2(decoded, qPrintable(error));
    // An empty result marks a failed archive, with the reason written to error.
    const QByteArray ours = vellora::keyed::archiveTopLevel(*decoded, &error);
    QVERIFY2(!ours.isEmpty(), qPrintable(error));
    const std::optional<TopLevel> again = vellora::keyed::unarchiveTopLevel(ours, allowingNote(), &error);
    QVERIFY2(again, qPrintable(error));
    // Values are compared, not bytes, so our archiver may lay out $objects differently from the
    // platform's as long as decoding gives back the same top level.
    QVERIFY(*again == *decoded);
}

QTEST_GUILESS_MAIN(TestKeyedFixtures)
#include "tst_keyedfixtures.moc"
