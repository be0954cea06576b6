/*
 * Unit tests for the plist Value and Dictionary types, built with the plisttest helpers such as
 * str, integer, array and dict. They cover the type tag and typed getters, which return zero or
 * empty for any other type, and the signed and unsigned integer range. They also check equality,
 * which is strict about type, float against double width, zero sign and NaN. For dictionaries they
 * test insertion order, in-place replacement, lookups once the dictionary is large and detaching
 * on change. Further tests show that copies share storage, that assigning from a value's own
 * element is handled, and that comparing heavily repeated subtrees stays fast.
 */
#include "platform/plist/plistvalue.h"
#include "plisttestsupport.h"

#include <QElapsedTimer>
#include <QTest>

#include <cmath>
#include <limits>

using namespace vellora::plist;
using namespace plisttest;
using namespace Qt::StringLiterals;

class TestPlistValue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaultIsInvalid();
    void getters_data();
    void getters();
    void integerRange();
    void equality_data();
    void equality();
    void dictionaryKeepsOrderAndReplacesInPlace();
    void largeDictionaryLookup();
    void copiesShareData();
    void assignFromOwnElement();
    void sharedTreesCompareInLinearTime();
};

// A default value differs from integer 0, so Invalid is its own state and not a zero of some type.
void TestPlistValue::defaultIsInvalid()
{
    const Value value;
    QCOMPARE(value.type(), Type::Invalid);
    QVERIFY(!value.isValid());
    QCOMPARE(value, Value());
    QVERIFY(value != Value::fromInteger(0));
}

// Every row holds the payload that getters() checks against: "Grüße", -7, 2.5, -3.25, bytes 00 01,
// UID 9 and one-element containers. Changing one here means changing it there too.
void TestPlistValue::getters_data()
{
    QTest::addColumn<Value>("value");
    QTest::addColumn<Type>("type");

    QTest::newRow("string") << str(u"Grüße"_s) << Type::String;
    QTest::newRow("integer") << integer(-7) << Type::Integer;
    QTest::newRow("real") << real(2.5) << Type::Real;
    // A float-width value still reports Type::Real, and toReal returns 2.5 exactly because 2.5
    // fits in a float.
    QTest::newRow("float") << Value::fromFloat(2.5f) << Type::Real;
    QTest::newRow("boolean") << boolean(true) << Type::Boolean;
    // A date is not a real: its toReal gives 0.0 while toDate gives -3.25.
    QTest::newRow("date") << Value::fromDate(-3.25) << Type::Date;
    QTest::newRow("data") << data("\x00\x01"_ba) << Type::Data;
    QTest::newRow("uid") << uid(9) << Type::Uid;
    QTest::newRow("array") << array({integer(1)}) << Type::Array;
    QTest::newRow("dictionary") << dict({{u"k"_s, integer(1)}}) << Type::Dictionary;
}

// Each getter gives the held value for its own type and an empty or zero value for all others.
void TestPlistValue::getters()
{
    QFETCH(Value, value);
    QFETCH(Type, type);

    QCOMPARE(value.type(), type);
    QVERIFY(value.isValid());
    QCOMPARE(value.toString(), type == Type::String ? u"Grüße"_s : QString());
    QCOMPARE(value.toInteger(), type == Type::Integer ? -7 : 0);
    QCOMPARE(value.toReal(), type == Type::Real ? 2.5 : 0.0);
    QCOMPARE(value.toBool(), type == Type::Boolean);
    QCOMPARE(value.toDate(), type == Type::Date ? -3.25 : 0.0);
    QCOMPARE(value.toData(), type == Type::Data ? "\x00\x01"_ba : QByteArray());
    QCOMPARE(value.toUid(), type == Type::Uid ? 9u : 0u);
    QCOMPARE(value.toArray().size(), type == Type::Array ? 1 : 0);
    QCOMPARE(value.toDictionary().size(), type == Type::Dictionary ? 1 : 0);
    // The pointer getters return null for other types, not a pointer to an empty container.
    QCOMPARE(value.stringPtr() != nullptr, type == Type::String);
    QCOMPARE(value.dataPtr() != nullptr, type == Type::Data);
    QCOMPARE(value.arrayPtr() != nullptr, type == Type::Array);
    QCOMPARE(value.dictionaryPtr() != nullptr, type == Type::Dictionary);
}

void TestPlistValue::integerRange()
{
    // above is 2^63, one past the qint64 maximum.
    const quint64 above = quint64(std::numeric_limits<qint64>::max()) + 1;
    QVERIFY(!Value::fromUnsigned(5).isUnsignedAboveInt64());
    // An unsigned value that fits in qint64 compares equal to the same signed integer.
    QCOMPARE(Value::fromUnsigned(5), integer(5));
    QVERIFY(Value::fromUnsigned(above).isUnsignedAboveInt64());
    QCOMPARE(Value::fromUnsigned(above).toUnsigned(), above);
    // A large unsigned value must not turn into a negative signed one.
    QCOMPARE(Value::fromUnsigned(above).toInteger(), 0);
    // 2^63 and the qint64 minimum share one 64-bit pattern, yet the two values must not compare
    // equal.
    QVERIFY(Value::fromUnsigned(above) != integer(std::numeric_limits<qint64>::min()));
    // A negative integer reads as 0 through toUnsigned, not as 2^64 - 1.
    QCOMPARE(integer(-1).toUnsigned(), 0u);
    QCOMPARE(integer(std::numeric_limits<qint64>::min()).toInteger(), std::numeric_limits<qint64>::min());
}

void TestPlistValue::equality_data()
{
    QTest::addColumn<Value>("a");
    QTest::addColumn<Value>("b");
    QTest::addColumn<bool>("equal");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("float vs double") << Value::fromFloat(1.5f) << real(1.5) << false;
    // Equality of reals and dates does not follow IEEE ==: NaN equals NaN, and 0.0 differs from
    // -0.0.
    QTest::newRow("NaN equals itself") << real(nan) << real(nan) << true;
    QTest::newRow("NaN date equals itself") << Value::fromDate(nan) << Value::fromDate(nan) << true;
    QTest::newRow("zero vs negative zero") << real(0.0) << real(-0.0) << false;
    QTest::newRow("date vs real") << Value::fromDate(1.0) << real(1.0) << false;
    QTest::newRow("integer vs boolean") << integer(1) << boolean(true) << false;
    QTest::newRow("uid vs integer") << uid(1) << integer(1) << false;
    QTest::newRow("equal arrays") << array({integer(1), str(u"a"_s)}) << array({integer(1), str(u"a"_s)})
                                  << true;
    QTest::newRow("array element differs") << array({integer(1)}) << array({integer(2)}) << false;
    QTest::newRow("array length differs") << array({integer(1)}) << array({integer(1), integer(1)}) << false;
    QTest::newRow("equal dictionaries") << dict({{u"a"_s, integer(1)}, {u"b"_s, integer(2)}})
                                        << dict({{u"a"_s, integer(1)}, {u"b"_s, integer(2)}}) << true;
    // Key order is part of a dictionary's identity, so the same pairs in another order are
    // unequal.
    QTest::newRow("dictionary order differs") << dict({{u"a"_s, integer(1)}, {u"b"_s, integer(2)}})
                                              << dict({{u"b"_s, integer(2)}, {u"a"_s, integer(1)}}) << false;
    QTest::newRow("dictionary value differs")
        << dict({{u"a"_s, integer(1)}}) << dict({{u"a"_s, integer(2)}}) << false;
}

void TestPlistValue::equality()
{
    QFETCH(Value, a);
    QFETCH(Value, b);
    QFETCH(bool, equal);

    // Both operand orders and != are checked, so an asymmetric operator would fail here.
    QCOMPARE(a == b, equal);
    QCOMPARE(b == a, equal);
    QCOMPARE(a != b, !equal);
}

void TestPlistValue::dictionaryKeepsOrderAndReplacesInPlace()
{
    Dictionary d;
    d.insert(u"z"_s, integer(1));
    d.insert(u"a"_s, integer(2));
    d.insert(u"m"_s, integer(3));
    // Re-inserting "a" replaces its value but keeps its second place, so the size stays 3 and the
    // order stays z, a, m.
    d.insert(u"a"_s, str(u"replaced"_s));

    QCOMPARE(d.size(), 3);
    QStringList keys;
    for (const auto &[key, value] : d)
        keys.append(key);
    QCOMPARE(keys, QStringList({u"z"_s, u"a"_s, u"m"_s}));
    QVERIFY(d.value(u"a"));
    QCOMPARE(*d.value(u"a"), str(u"replaced"_s));
    // value() returns a pointer, and nullptr for an absent key.
    QCOMPARE(d.value(u"missing"), nullptr);
    QVERIFY(d.contains(u"m"));
}

// Large dictionaries switch to a hash index; lookups, replacement and order must not change.
void TestPlistValue::largeDictionaryLookup()
{
    Dictionary d;
    for (int i = 0; i < 1000; ++i)
        d.insert(u"key%1"_s.arg(i), integer(i));
    // The replacement happens after 1000 inserts, so it goes through the large-dictionary path.
    d.insert(u"key500"_s, integer(-1));

    QCOMPARE(d.size(), 1000);
    QCOMPARE(*d.value(u"key999"), integer(999));
    QCOMPARE(*d.value(u"key500"), integer(-1));
    QCOMPARE(d.value(u"key1000"), nullptr);
    // key500 is still at position 500 after its value was replaced.
    QCOMPARE(std::next(d.begin(), 500)->first, u"key500"_s);

    // A copy that is changed detaches, leaving the original and its index alone.
    Dictionary copy = d;
    copy.insert(u"key1"_s, integer(-2));
    copy.insert(u"new"_s, integer(0));
    QCOMPARE(*d.value(u"key1"), integer(1));
    QCOMPARE(d.value(u"new"), nullptr);
    QCOMPARE(*copy.value(u"key1"), integer(-2));
    // 1000 original keys plus "new" gives 1001; replacing key1 added nothing.
    QCOMPARE(copy.size(), 1001);
}

void TestPlistValue::copiesShareData()
{
    const Value original = array({str(u"a"_s), integer(1)});
    const Value copy = original;
    // The same buffer address shows the copy shares the array instead of duplicating it.
    QCOMPARE(copy.arrayPtr()->constData(), original.arrayPtr()->constData());

    const Value d = dict({{u"a"_s, integer(1)}});
    const Value dictionaryCopy = d;
    QCOMPARE(dictionaryCopy.dictionaryPtr()->identity(), d.dictionaryPtr()->identity());
}

// The element stays alive while the array that holds it is released.
void TestPlistValue::assignFromOwnElement()
{
    Value value = array({str(u"inner"_s), integer(1)});
    value = value.arrayPtr()->first();
    QCOMPARE(value, str(u"inner"_s));

    Value nested = dict({{u"k"_s, array({integer(2)})}});
    // The same case through a dictionary: the right side points into storage that the assignment
    // replaces.
    nested = *nested.dictionaryPtr()->value(u"k");
    QCOMPARE(nested, array({integer(2)}));
}

// Two separately built trees in which each level holds its child level twice expand to 2^60
// leaves; comparing them must still finish at once.
void TestPlistValue::sharedTreesCompareInLinearTime()
{
    // Each of the 60 levels holds the previous level twice, so the tree has 2^60 leaves but only
    // 61 distinct nodes.
    auto build = [](int leaf) {
        Value level = integer(leaf);
        for (int i = 0; i < 60; ++i)
            level = array({level, level});
        return level;
    };
    QElapsedTimer timer;
    timer.start();
    // The two builds share no nodes, so a walk that visits each leaf pair would never finish; the
    // second check has different leaves and must report a difference.
    QCOMPARE(build(1), build(1));
    QVERIFY(build(1) != build(2));
    // Both comparisons together must take under five seconds.
    QVERIFY2(timer.elapsed() < 5000, "comparison expanded the shared tree");
}

QTEST_GUILESS_MAIN(TestPlistValue)
#include "tst_plistvalue.moc"
