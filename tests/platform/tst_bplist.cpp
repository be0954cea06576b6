/*
 * Checks the binary property list reader and writer in vellora::plist: the exact bytes of single
 * objects, round trips, widths of counts, references and offsets, storing equal objects once,
 * keyed archive fixtures, and refusal of malformed files with specific error text. Files come
 * either from writeBinary or from plisttest's BinaryFile, whose object list and trailer fields the
 * tests set directly; trailerOf and objectsOf pick a written file apart again. Several tests check
 * that shared references are not expanded and that nesting beyond MaxNestingDepth is refused by
 * both the reader and the writer.
 */
#include "platform/plist/plistio.h"
#include "plisttestsupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <cmath>
#include <limits>

using namespace vellora::plist;
using namespace plisttest;
using namespace Qt::StringLiterals;

namespace {

// The fields of the 32-byte trailer at the end of the file, as trailerOf reads them.
struct Trailer
{
    int offsetSize = 0;
    int refSize = 0;
    quint64 objectCount = 0;
    quint64 topObject = 0;
    quint64 tableOffset = 0;
};

Trailer trailerOf(const QByteArray &file)
{
    // The trailer is the last 32 bytes: the two sizes at bytes 6 and 7, then the object count, the
    // top object and the table offset as big-endian 64-bit numbers at 8, 16 and 24.
    const QByteArray t = file.right(32);
    auto number = [&t](int at) { return qFromBigEndian<quint64>(t.constData() + at); };
    return {int(t[6]), int(t[7]), number(8), number(16), number(24)};
}

// The object area: everything between the header and the offset table.
QByteArray objectsOf(const QByteArray &file)
{
    // The header bplist00 takes 8 bytes, so the area runs from byte 8 up to tableOffset; for the
    // single object 09 it is that one byte.
    return file.mid(8, qsizetype(trailerOf(file).tableOffset) - 8);
}

Value nestedArrays(int depth)
{
    // Depth 0 is the bare integer and each step wraps one more array around it, so nestedArrays(n)
    // has n levels of arrays.
    Value value = integer(1);
    for (int i = 0; i < depth; ++i)
        value = array({value});
    return value;
}

// A file whose object i is an array holding `fanOut` references to object i + 1, the last
// object an integer: tiny on disk, fanOut^levels leaves when expanded.
QByteArray sharedReferenceBomb(int levels, int fanOut)
{
    BinaryFile file;
    // Two-byte offsets leave room for the object area to grow with levels and fan-out.
    file.offsetSize = 2;
    for (int level = 0; level < levels; ++level) {
        // Marker AF with count integer 10 n makes an array of n references; each reference is the
        // single byte level + 1, so levels and fan-out must fit one byte.
        QByteArray object = hex("AF 10") + char(fanOut);
        for (int i = 0; i < fanOut; ++i)
            object += char(level + 1);
        file.objects.append(object);
    }
    file.objects.append(hex("10 2A"));
    return file.build();
}

QByteArray deepChain(int depth)
{
    BinaryFile file;
    // Four-byte offsets and references let chains of 100,000 objects be addressed.
    file.offsetSize = 4;
    file.refSize = 4;
    for (int i = 0; i < depth; ++i)
        file.objects.append(hex("A1") + BinaryFile::bigEndian(quint64(i + 1), 4));
    file.objects.append(hex("09"));
    return file.build();
}

QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(VELLORA_KEYED_ARCHIVE_FIXTURES) + u'/' + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot open fixture %s", qPrintable(file.fileName()));
    return file.readAll();
}

Value archive(const QString &topKey, quint64 topUid, std::initializer_list<Value> objects)
{
    // Shapes a keyed archive as the fixtures store it: $top maps topKey to a UID, which indexes
    // $objects.
    return dict({{u"$version"_s, integer(100000)},
                 {u"$archiver"_s, str(u"NSKeyedArchiver"_s)},
                 {u"$top"_s, dict({{topKey, uid(topUid)}})},
                 {u"$objects"_s, Value::fromArray(Array(objects))}});
}

Value classDict(const QString &name, std::initializer_list<Value> chain)
{
    return dict({{u"$classname"_s, str(name)}, {u"$classes"_s, Value::fromArray(Array(chain))}});
}

} // namespace

class TestBinaryPlist : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void encoding_data();
    void encoding();
    void roundTrip_data();
    void roundTrip();
    void countAndReferenceWidths_data();
    void countAndReferenceWidths();
    void uniquing();
    void sharedContainersWrittenOnce();
    void fixtures_data();
    void fixtures();
    void hostile_data();
    void hostile();
    void sharedReferenceBombReadsInProportionToFile();
    void nestingLimit();
    void writerErrors_data();
    void writerErrors();
    void readDetectsFormat();
};

// The exact bytes of single objects, as the platform's writer lays them out.
void TestBinaryPlist::encoding_data()
{
    QTest::addColumn<Value>("value");
    QTest::addColumn<QByteArray>("objects");

    const qint64 int64Min = std::numeric_limits<qint64>::min();
    QTest::newRow("0") << integer(0) << hex("10 00");
    QTest::newRow("255") << integer(255) << hex("10 FF");
    // Marker 10, 11, 12 or 13 is followed by 1, 2, 4 or 8 bytes; 256 no longer fits one byte.
    QTest::newRow("256") << integer(256) << hex("11 01 00");
    QTest::newRow("65535") << integer(65535) << hex("11 FF FF");
    QTest::newRow("65536") << integer(65536) << hex("12 00 01 00 00");
    QTest::newRow("2^32-1") << integer(0xFFFFFFFFLL) << hex("12 FF FF FF FF");
    QTest::newRow("2^32") << integer(0x100000000LL) << hex("13 00 00 00 01 00 00 00 00");
    // Negative integers take the 8-byte form, as -1 and INT64_MIN show.
    QTest::newRow("-1") << integer(-1) << hex("13 FF FF FF FF FF FF FF FF");
    QTest::newRow("INT64_MIN") << integer(int64Min) << hex("13 80 00 00 00 00 00 00 00");
    // An unsigned value above INT64_MAX uses the 16-byte form 14 with a zero high half.
    QTest::newRow("UINT64_MAX") << Value::fromUnsigned(std::numeric_limits<quint64>::max())
                                << hex("14 00 00 00 00 00 00 00 00 FF FF FF FF FF FF FF FF");
    // Marker 22 keeps a float in 4 bytes and 23 a double in 8, so the written form follows how the
    // Value was made.
    QTest::newRow("float 1.5") << Value::fromFloat(1.5f) << hex("22 3F C0 00 00");
    QTest::newRow("double 1.5") << real(1.5) << hex("23 3F F8 00 00 00 00 00 00");
    QTest::newRow("date 0") << Value::fromDate(0) << hex("33 00 00 00 00 00 00 00 00");
    QTest::newRow("date 2039") << Value::fromDate(1210536312.0) << hex("33 41 D2 09 D4 5E 00 00 00");
    QTest::newRow("date negative") << Value::fromDate(-1.5) << hex("33 BF F8 00 00 00 00 00 00");
    QTest::newRow("true") << boolean(true) << hex("09");
    QTest::newRow("false") << boolean(false) << hex("08");
    QTest::newRow("empty string") << str(QString()) << hex("50");
    QTest::newRow("ASCII string") << str(u"abc"_s) << hex("53 61 62 63");
    // Fifteen characters no longer fit the marker's low nibble, so 5F is followed by the count as
    // the integer object 10 0F.
    QTest::newRow("15-character string")
        << str(u"abcdefghijklmno"_s) << hex("5F 10 0F 61 62 63 64 65 66 67 68 69 6A 6B 6C 6D 6E 6F");
    // A non-ASCII character turns the string into UTF-16 big-endian under marker 6 with a count of
    // code units, so the emoji counts as two.
    QTest::newRow("umlaut") << str(u"ä"_s) << hex("61 00 E4");
    QTest::newRow("surrogate pair") << str(u"😀"_s) << hex("62 D8 3D DE 00");
    QTest::newRow("empty data") << data(QByteArray()) << hex("40");
    QTest::newRow("data") << data("\x01\x02\x03"_ba) << hex("43 01 02 03");
    QTest::newRow("UID 0") << uid(0) << hex("80 00");
    // UID markers carry the byte count minus one in the low nibble: 300 needs two bytes, giving 81
    // 01 2C.
    QTest::newRow("UID 300") << uid(300) << hex("81 01 2C");
    QTest::newRow("UID 2^32-1") << uid(0xFFFFFFFFu) << hex("83 FF FF FF FF");
    QTest::newRow("empty array") << array({}) << hex("A0");
    QTest::newRow("empty dictionary") << dict({}) << hex("D0");
    // Both references are 01 because equal integers are stored as one object.
    QTest::newRow("array, equal numbers stored once")
        << array({integer(1), integer(1)}) << hex("A2 01 01 10 01");
    // References 01 02 are keys a and b, 03 and 01 their values 1 and a; the value a equals key a
    // and so reuses object 1.
    QTest::newRow("dictionary, keys before values")
        << dict({{u"a"_s, integer(1)}, {u"b"_s, str(u"a"_s)}}) << hex("D2 01 02 03 01 51 61 51 62 10 01");
}

void TestBinaryPlist::encoding()
{
    QFETCH(Value, value);
    QFETCH(QByteArray, objects);

    const QByteArray file = writeBinary(value);
    QVERIFY(file.startsWith("bplist00"));
    QCOMPARE(objectsOf(file).toHex(' '), objects.toHex(' '));
    const Trailer trailer = trailerOf(file);
    // A one-object file is small enough for one-byte offsets and references, and its top object is
    // object 0.
    QCOMPARE(trailer.offsetSize, 1);
    QCOMPARE(trailer.refSize, 1);
    QCOMPARE(trailer.topObject, 0u);

    QString error;
    const std::optional<Value> read = readBinary(file, &error);
    QVERIFY2(read, qPrintable(error));
    QCOMPARE(*read, value);
}

void TestBinaryPlist::roundTrip_data()
{
    QTest::addColumn<Value>("value");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // 0.1f and 0.1 are different values, so a float must be read back as a float, not widened to a
    // double.
    QTest::newRow("float keeps single precision") << array({Value::fromFloat(0.1f), real(0.1)});
    // NaN, the infinities, negative zero and the smallest subnormal must each read back equal to
    // what was written.
    QTest::newRow("special reals") << array({real(nan), real(inf), real(-inf), real(-0.0), real(5e-324)});
    QTest::newRow("dates") << array({Value::fromDate(0), Value::fromDate(-978307200.0), Value::fromDate(nan),
                                     Value::fromDate(1210536312.123456)});
    QTest::newRow("integer edges") << array({integer(254), integer(255), integer(256), integer(65535),
                                             integer(65536), integer(std::numeric_limits<qint64>::max()),
                                             integer(std::numeric_limits<qint64>::min()),
                                             Value::fromUnsigned(quint64(1) << 63)});
    QTest::newRow("strings") << array({str(QString()), str(u"plain"_s), str(u"Grüße aus Köln"_s),
                                       str(u"𝄞 and 😀"_s), str(u"\u0000nul"_s), str(QString(300, u'x'))});
    QTest::newRow("nested containers")
        << dict({{u"list"_s, array({dict({{u"inner"_s, array({})}}), data("x"_ba)})},
                 {u"ä-key"_s, dict({})},
                 {QString(), boolean(false)}});
    QTest::newRow("top-level scalar") << str(u"just a string"_s);
}

void TestBinaryPlist::roundTrip()
{
    QFETCH(Value, value);
    QString error;
    const QByteArray file = writeBinary(value, &error);
    QVERIFY2(!file.isEmpty(), qPrintable(error));
    const std::optional<Value> read = readBinary(file, &error);
    QVERIFY2(read, qPrintable(error));
    QCOMPARE(*read, value);
    // Writing the value read back gives the same bytes again, so the output depends only on the
    // value.
    QCOMPARE(writeBinary(*read), file);
}

// Counts beyond 14 follow the marker as an integer object; references widen with the number
// of objects and offsets with the size of the object area.
void TestBinaryPlist::countAndReferenceWidths_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<bool>("dictionary");
    QTest::addColumn<QByteArray>("marker");
    QTest::addColumn<int>("refSize");
    QTest::addColumn<int>("offsetSize");

    QTest::newRow("array of 14") << 14 << false << hex("AE") << 1 << 1;
    QTest::newRow("array of 15") << 15 << false << hex("AF 10 0F") << 1 << 1;
    QTest::newRow("array of 16") << 16 << false << hex("AF 10 10") << 1 << 1;
    // 300 entries make 301 objects, too many for one-byte references; the three-byte integers 1000
    // to 1299 also push offsets past 255.
    QTest::newRow("array of 300") << 300 << false << hex("AF 11 01 2C") << 2 << 2;
    // 70000 needs the four-byte count 12 00 01 11 70, and 70001 objects need four-byte references.
    QTest::newRow("array of 70000") << 70000 << false << hex("AF 12 00 01 11 70") << 4 << 4;
    QTest::newRow("dictionary of 15") << 15 << true << hex("DF 10 0F") << 1 << 1;
    QTest::newRow("dictionary of 70000") << 70000 << true << hex("DF 12 00 01 11 70") << 4 << 4;
}

void TestBinaryPlist::countAndReferenceWidths()
{
    QFETCH(int, entries);
    QFETCH(bool, dictionary);
    QFETCH(QByteArray, marker);
    QFETCH(int, refSize);
    QFETCH(int, offsetSize);

    Array items;
    Dictionary d;
    for (int i = 0; i < entries; ++i) {
        // Dictionary values are all 7 and stored once, while array items all differ, which gives
        // the +2 and +1 in the object count below.
        if (dictionary)
            d.insert(u"k%1"_s.arg(i), integer(7));
        else
            items.append(integer(1000 + i));
    }
    const Value value = dictionary ? Value::fromDictionary(d) : Value::fromArray(items);
    const QByteArray file = writeBinary(value);
    QCOMPARE(file.mid(8, marker.size()).toHex(' '), marker.toHex(' '));
    const Trailer trailer = trailerOf(file);
    QCOMPARE(trailer.refSize, refSize);
    QCOMPARE(trailer.offsetSize, offsetSize);
    QCOMPARE(trailer.objectCount, quint64(entries + (dictionary ? 2 : 1)));

    const std::optional<Value> read = readBinary(file);
    QVERIFY(read);
    QCOMPARE(*read, value);
}

// Equal strings, numbers, dates, data and UIDs are stored once; arrays and dictionaries that are
// merely equal are not merged.
void TestBinaryPlist::uniquing()
{
    const Value value =
        array({str(u"s"_s), str(u"s"_s), integer(5), integer(5), real(2.0), real(2.0), Value::fromFloat(2.0f),
               Value::fromDate(2.0), Value::fromDate(2.0), data("d"_ba), data("d"_ba), uid(3), uid(3),
               boolean(true), boolean(true), array({integer(5)}), array({integer(5)}), dict({}), dict({})});
    // top array, "s", 5, 2.0, 2.0f, date, data, UID, true, two arrays, two dictionaries
    const QByteArray file = writeBinary(value);
    QCOMPARE(trailerOf(file).objectCount, 13u);
    QCOMPARE(*readBinary(file), value);
}

void TestBinaryPlist::sharedContainersWrittenOnce()
{
    const Value shared = array({str(u"payload"_s), integer(1)});
    const Value value = array({shared, shared, dict({{u"again"_s, shared}})});
    const QByteArray file = writeBinary(value);
    // top array, shared array, "payload", 1, dictionary, "again"
    QCOMPARE(trailerOf(file).objectCount, 6u);
    const std::optional<Value> read = readBinary(file);
    QVERIFY(read);
    QCOMPARE(*read, value);
    // Read back, the shared array is one instance again.
    const Array top = read->toArray();
    // Equal data pointers show that both slots share one implicitly shared array instead of
    // holding two copies.
    QCOMPARE(top[0].arrayPtr()->constData(), top[1].arrayPtr()->constData());
}

void TestBinaryPlist::fixtures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<Value>("expected");

    const Value nsArray = classDict(u"NSArray"_s, {str(u"NSArray"_s), str(u"NSObject"_s)});
    const Value hello = str(u"Hello, World!"_s);

    QTest::newRow("note") << u"note.plist"_s
                          << archive(u"root"_s, 1,
                                     {str(u"$null"_s),
                                      dict({{u"array"_s, uid(4)},
                                            {u"author"_s, uid(3)},
                                            {u"title"_s, uid(2)},
                                            {u"$class"_s, uid(9)},
                                            {u"published"_s, boolean(true)},
                                            {u"date"_s, integer(2025)}}),
                                      str(u"Some cool title"_s), str(u"Michael Wright"_s),
                                      dict({{u"NS.objects"_s, array({uid(5), uid(6), uid(7)})},
                                            {u"$class"_s, uid(8)}}),
                                      hello, integer(42), boolean(true), nsArray,
                                      classDict(u"Note"_s, {str(u"Note"_s), str(u"NSObject"_s)})});
    QTest::newRow("circularReference")
        << u"circularReference.plist"_s
        << archive(u"root"_s, 1,
                   {str(u"$null"_s), dict({{u"NS.objects"_s, array({uid(1)})}, {u"$class"_s, uid(2)}}),
                    classDict(u"NSMutableArray"_s,
                              {str(u"NSMutableArray"_s), str(u"NSArray"_s), str(u"NSObject"_s)})});
    QTest::newRow("date") << u"date.bin.plist"_s
                          << archive(u"root"_s, 1,
                                     {str(u"$null"_s),
                                      dict({{u"NS.time"_s, real(1210536312.0)}, {u"$class"_s, uid(2)}}),
                                      classDict(u"NSDate"_s, {str(u"NSDate"_s), str(u"NSObject"_s)})});
    QTest::newRow("nsData")
        << u"nsData.plist"_s
        << archive(u"root"_s, 1,
                   {str(u"$null"_s), dict({{u"NS.data"_s, data("Some data!"_ba)}, {u"$class"_s, uid(2)}}),
                    classDict(u"NSMutableData"_s,
                              {str(u"NSMutableData"_s), str(u"NSData"_s), str(u"NSObject"_s)})});
    QTest::newRow("simpleDict")
        << u"simpleDict.plist"_s
        << archive(u"root"_s, 1,
                   {str(u"$null"_s),
                    dict({{u"NS.keys"_s, array({uid(2), uid(3), uid(4)})},
                          {u"NS.objects"_s, array({uid(5), uid(10), uid(11)})},
                          {u"$class"_s, uid(12)}}),
                    str(u"Array key"_s), str(u"First key"_s), str(u"Second key"_s),
                    dict({{u"NS.objects"_s, array({uid(6), uid(7), uid(8)})}, {u"$class"_s, uid(9)}}),
                    integer(1), integer(2), integer(3), nsArray, str(u"First value"_s),
                    str(u"Second value"_s),
                    classDict(u"NSDictionary"_s, {str(u"NSDictionary"_s), str(u"NSObject"_s)})});

    Value arrays = archive(
        u"$0"_s, 1,
        {str(u"$null"_s),
         dict({{u"NS.objects"_s, array({uid(2), uid(2), uid(3), uid(4), uid(5), uid(6), uid(7), uid(8),
                                        uid(9), uid(10), uid(10), uid(11)})},
               {u"$class"_s, uid(12)}}),
         integer(1),
         real(1.0),
         real(1.5),
         data("asdfasdfadsfadsf"_ba),
         boolean(true),
         hello,
         hello,
         hello,
         boolean(false),
         integer(42),
         nsArray,
         dict({{u"NS.objects"_s, array({uid(6), uid(14), uid(11)})}, {u"$class"_s, uid(15)}}),
         hello,
         classDict(u"NSMutableArray"_s, {str(u"NSMutableArray"_s), str(u"NSArray"_s), str(u"NSObject"_s)}),
         dict({{u"NS.objects"_s, array({uid(6)})}, {u"$class"_s, uid(17)}}),
         classDict(u"NSSet"_s, {str(u"NSSet"_s), str(u"NSObject"_s)}),
         dict({{u"NS.objects"_s, array({uid(11), uid(6), uid(19)})}, {u"$class"_s, uid(20)}}),
         hello,
         classDict(u"NSMutableSet"_s, {str(u"NSMutableSet"_s), str(u"NSSet"_s), str(u"NSObject"_s)})});
    // Its $top holds four generic keys, in the file's order.
    Dictionary top;
    top.insert(u"$2"_s, uid(16));
    top.insert(u"$1"_s, uid(13));
    top.insert(u"$0"_s, uid(1));
    top.insert(u"$3"_s, uid(18));
    // archive() takes a single top key, so its $top is replaced with the four-key dictionary.
    Dictionary root = arrays.toDictionary();
    root.insert(u"$top"_s, Value::fromDictionary(top));
    QTest::newRow("arrays") << u"arrays.bin"_s << Value::fromDictionary(root);
}

void TestBinaryPlist::fixtures()
{
    QFETCH(QString, file);
    QFETCH(Value, expected);

    QString error;
    // read() is used instead of readBinary, so the format is detected from the bytes.
    const std::optional<Value> value = read(fixture(file), &error);
    QVERIFY2(value, qPrintable(error));
    QCOMPARE(*value, expected);

    // Written by us and read again, the value is unchanged.
    const std::optional<Value> again = readBinary(writeBinary(*value));
    QVERIFY(again);
    QCOMPARE(*again, expected);
}

void TestBinaryPlist::hostile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");

    // file() collects objects given in hex; with() changes a copy of a BinaryFile before building
    // it.
    auto file = [](std::initializer_list<const char *> objects) {
        BinaryFile f;
        for (const char *object : objects)
            f.objects.append(hex(object));
        return f;
    };
    auto with = [](BinaryFile f, auto change) {
        change(f);
        return f.build();
    };
    const BinaryFile single = file({"09"});

    QTest::newRow("empty") << QByteArray() << u"file too short"_s;
    QTest::newRow("header only") << "bplist00"_ba << u"file too short"_s;
    QTest::newRow("other version") << QByteArray(single.build()).replace("bplist00", "bplist01")
                                   << u"not a bplist00 file"_s;
    // Chopping one byte shifts the last 32 bytes, so each trailer field is read one byte off and
    // the offset size check fails first.
    QTest::newRow("truncated trailer") << single.build().chopped(1) << u"invalid offset size 0"_s;
    QTest::newRow("offset size 0") << with(single, [](BinaryFile &f) { f.offsetSize = 0; })
                                   << u"invalid offset size 0"_s;
    QTest::newRow("offset size 9") << with(single, [](BinaryFile &f) { f.offsetSize = 9; })
                                   << u"invalid offset size 9"_s;
    QTest::newRow("reference size 0")
        << with(single, [](BinaryFile &f) { f.refSize = 0; }) << u"invalid object reference size 0"_s;
    QTest::newRow("no objects") << with(single, [](BinaryFile &f) { f.objectCount = 0; }) << u"no objects"_s;
    QTest::newRow("top object out of range")
        << with(single, [](BinaryFile &f) { f.topObject = 1; }) << u"top object 1 out of range"_s;
    QTest::newRow("offset table inside header")
        << with(single, [](BinaryFile &f) { f.tableOffset = 4; }) << u"overlaps the header"_s;
    QTest::newRow("offset table beyond file")
        << with(single, [](BinaryFile &f) { f.tableOffset = 1u << 30; }) << u"does not fit the file size"_s;
    QTest::newRow("object count larger than file")
        << with(single, [](BinaryFile &f) { f.objectCount = quint64(1) << 40; })
        << u"does not fit the file size"_s;
    // 2^61 entries of 8 bytes come to 2^64, which wraps to 0 in 64-bit arithmetic, so a size check
    // that wraps would pass.
    QTest::newRow("object count overflowing the table size") << with(single, [](BinaryFile &f) {
        f.objectCount = quint64(1) << 61;
        f.offsetSize = 8;
    }) << u"does not fit the file size"_s;
    BinaryFile many;
    for (int i = 0; i < 256; ++i)
        many.objects.append(hex("09"));
    many.offsetSize = 2;
    // The reader compares the object count with what the reference size can number, and refuses
    // 256 objects here.
    QTest::newRow("references too narrow for the object count")
        << many.build() << u"cannot address 256 objects"_s;
    // A data object of 256 bytes, 4F with count 11 01 00, puts the offset table beyond where this
    // file's offsets can point.
    QTest::newRow("offsets too narrow for the table")
        << file({"4F 11 01 00", QByteArray(256, 'x').toHex().constData()}).build()
        << u"cannot address the offset table"_s;
    // Object 0's offset becomes 2, inside the 8-byte header.
    QTest::newRow("offset into the header")
        << with(single, [](BinaryFile &f) { f.offsetOverride = std::pair(0, 2); })
        << u"outside the object area"_s;
    // The one-byte object sits at byte 8, so offset 9 is where the offset table begins.
    QTest::newRow("offset into the offset table")
        << with(single, [](BinaryFile &f) { f.offsetOverride = std::pair(0, 9); })
        << u"outside the object area"_s;
    QTest::newRow("reference out of range") << file({"A1 05"}).build() << u"reference 5 out of range"_s;
    // The count integer is 2^32, far more references than the file holds.
    QTest::newRow("array count larger than file")
        << file({"AF 13 00 00 00 01 00 00 00 00"}).build() << u"array of 4294967296 references runs into"_s;
    QTest::newRow("dictionary count larger than file")
        << file({"DF 13 7F FF FF FF FF FF FF FF"}).build() << u"runs into the offset table"_s;
    QTest::newRow("string longer than file")
        << file({"5F 10 FF 61 62"}).build() << u"runs into the offset table"_s;
    // A count of 65535 UTF-16 code units would need 131,070 bytes.
    QTest::newRow("UTF-16 string longer than file")
        << file({"6F 11 FF FF 00 61"}).build() << u"runs into the offset table"_s;
    // The data object claims 8 bytes, but only one follows.
    QTest::newRow("data longer than file") << file({"48 01"}).build() << u"runs into the offset table"_s;
    // An 8-byte integer with only two bytes present.
    QTest::newRow("integer cut off") << file({"13 00 00"}).build() << u"runs into the offset table"_s;
    // Counts must be integer objects, and 23 is the double marker.
    QTest::newRow("count that is no integer") << file({"5F 23 00"}).build() << u"invalid count marker 0x23"_s;
    QTest::newRow("count cut off") << file({"5F"}).build() << u"count runs into the offset table"_s;
    QTest::newRow("UTF-8 string marker") << file({"71 41"}).build() << u"unsupported marker 0x71"_s;
    QTest::newRow("null object") << file({"00"}).build() << u"unsupported marker 0x00"_s;
    QTest::newRow("fill byte as object") << file({"0F"}).build() << u"unsupported marker 0x0f"_s;
    // Reals are taken only as 4 or 8 bytes, as in the encoding rows.
    QTest::newRow("one-byte real") << file({"20 00"}).build() << u"unsupported marker 0x20"_s;
    // Dates are taken only as 8-byte doubles under marker 33.
    QTest::newRow("float32 date") << file({"32 00 00 00 00"}).build() << u"unsupported marker 0x32"_s;
    QTest::newRow("marker 0xF0") << file({"F0"}).build() << u"unsupported marker 0xf0"_s;
    QTest::newRow("32-byte integer")
        << file({"15 00000000000000000000000000000000 00000000000000000000000000000000"}).build()
        << u"integer longer than 16 bytes"_s;
    // Unlike UINT64_MAX, whose high half is zero, a set bit in the high 8 bytes cannot be held in
    // 64 bits.
    QTest::newRow("128-bit integer beyond 64 bits")
        << file({"14 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 00"}).build()
        << u"outside the 64-bit range"_s;
    // A 5-byte UID holding 2^32, one past the largest allowed value.
    QTest::newRow("UID 2^32") << file({"84 01 00 00 00 00"}).build() << u"UID 4294967296 above 2^32-1"_s;
    QTest::newRow("UID of 9 bytes") << file({"88 00 00 00 00 00 00 00 00 01"}).build()
                                    << u"UID longer than 8 bytes"_s;
    QTest::newRow("non-ASCII byte in ASCII string") << file({"51 E4"}).build() << u"non-ASCII byte"_s;
    // The array's only reference points back at itself.
    QTest::newRow("array containing itself") << file({"A1 00"}).build() << u"cycle"_s;
    // The dictionary's value is an array whose reference leads back to object 0.
    QTest::newRow("cycle through a dictionary") << file({"D1 01 02", "51 6B", "A1 00"}).build() << u"cycle"_s;
    // Key reference 1 points at an integer instead of a string.
    QTest::newRow("dictionary key that is no string")
        << file({"D1 01 01", "10 05"}).build() << u"dictionary key 1 is not a string"_s;
    QTest::newRow("100,000-deep nesting") << deepChain(100000) << u"nesting deeper than 32 levels"_s;
    // 40 levels at fan-out 2 are refused for their depth, long before their size would matter.
    QTest::newRow("shared-reference bomb beyond the depth limit")
        << sharedReferenceBomb(40, 2) << u"nesting deeper than 32 levels"_s;

    // Object 1 (30 levels of arrays) is first met directly below the top and then again through a
    // chain of five more arrays, where it no longer fits the limit.
    BinaryFile sharedDeep;
    // Object 0 refers to object 1, the start of the deep chain, and to object 31, the start of the
    // detour.
    sharedDeep.objects.append(hex("A2 01 1F"));
    for (int i = 1; i < 30; ++i)
        sharedDeep.objects.append(hex("A1") + char(i + 1));
    sharedDeep.objects.append(hex("10 01"));
    // Objects 31 to 35 form the detour, the last pointing back at object 1, so object 1 sits five
    // levels lower there; checking each object's depth only where it is first met would miss this.
    for (int i = 31; i < 36; ++i)
        sharedDeep.objects.append(hex("A1") + char(i == 35 ? 1 : i + 1));
    QTest::newRow("shared object reached again deeper")
        << sharedDeep.build() << u"nesting deeper than 32 levels"_s;
}

void TestBinaryPlist::hostile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);

    QString message;
    const std::optional<Value> value = readBinary(bytes, &message);
    QVERIFY2(!value, qPrintable(describe(*value)));
    QVERIFY2(message.startsWith(u"Binary property list: "_s), qPrintable(message));
    QVERIFY2(message.contains(error), qPrintable(message));
}

// 30 levels of 16 references each expand to 16^30 leaves; the file is read once per object and
// the levels share their data, and writing the value back gives a file of the same size.
void TestBinaryPlist::sharedReferenceBombReadsInProportionToFile()
{
    // Each of the 30 arrays holds 16 references to the next, about 20 bytes per level, so the file
    // stays under 1000 bytes.
    const QByteArray bomb = sharedReferenceBomb(30, 16);
    QVERIFY(bomb.size() < 1000);

    QElapsedTimer timer;
    timer.start();
    QString error;
    const std::optional<Value> value = readBinary(bomb, &error);
    QVERIFY2(value, qPrintable(error));
    const Array top = value->toArray();
    QCOMPARE(top.size(), 16);
    // Equal data pointers show that the 16 references read as one shared array, not as 16 copies.
    QCOMPARE(top[0].arrayPtr()->constData(), top[15].arrayPtr()->constData());

    const QByteArray written = writeBinary(*value, &error);
    QVERIFY2(!written.isEmpty(), qPrintable(error));
    // The same size shows the writer stored each shared array once instead of expanding it.
    QCOMPARE(written.size(), bomb.size());
    const std::optional<Value> again = readBinary(written);
    QVERIFY(again);
    QCOMPARE(*again, *value);
    // The time covers reading, writing and reading again; expanding 16^30 leaves could never
    // finish within it.
    QVERIFY2(timer.elapsed() < 5000, "the shared references were expanded");
}

void TestBinaryPlist::nestingLimit()
{
    QString error;
    // deepChain(n) and nestedArrays(n) both hold n levels of arrays, so exactly MaxNestingDepth is
    // allowed and one more is refused.
    const std::optional<Value> deepest = readBinary(deepChain(MaxNestingDepth), &error);
    QVERIFY2(deepest, qPrintable(error));
    QVERIFY(!readBinary(deepChain(MaxNestingDepth + 1)));

    QVERIFY(!writeBinary(nestedArrays(MaxNestingDepth)).isEmpty());
}

void TestBinaryPlist::writerErrors_data()
{
    QTest::addColumn<Value>("value");
    QTest::addColumn<QString>("error");

    // A default-constructed Value cannot be written, at the top or nested inside containers.
    QTest::newRow("invalid value") << Value() << u"invalid value"_s;
    QTest::newRow("invalid value inside")
        << dict({{u"k"_s, array({integer(1), Value()})}}) << u"invalid value"_s;
    // The writer refuses UIDs beyond 32 bits, as the reader does.
    QTest::newRow("UID 2^32") << array({uid(0x100000000ULL)}) << u"UID 4294967296 above 2^32-1"_s;
    QTest::newRow("too deep") << nestedArrays(MaxNestingDepth + 1) << u"nested deeper than 32"_s;
    QTest::newRow("far too deep") << nestedArrays(2000) << u"nested deeper than 32"_s;
    // The shared part fits where it is first met but not where it is met again.
    const Value shared = nestedArrays(MaxNestingDepth - 1);
    // shared is MaxNestingDepth - 1 arrays deep: under the top array it reaches the limit exactly,
    // under the two extra arrays it goes past it.
    QTest::newRow("shared container met again deeper")
        << array({shared, array({array({shared})})}) << u"nested deeper than 32"_s;
}

void TestBinaryPlist::writerErrors()
{
    QFETCH(Value, value);
    QFETCH(QString, error);

    QString message;
    // An empty result is the writer's failure signal, and the message says why.
    QVERIFY(writeBinary(value, &message).isEmpty());
    QVERIFY2(message.contains(error), qPrintable(message));
}

void TestBinaryPlist::readDetectsFormat()
{
    const Value value = dict({{u"a"_s, array({integer(1), str(u"ü"_s)})}});
    // read() takes both the binary and the XML form of the same value.
    QCOMPARE(*read(writeBinary(value)), value);
    QCOMPARE(*read(writeXml(value)), value);

    QString error;
    // bplist01 is refused with the binary reader's error, so read() sends this prefix to the
    // binary reader.
    QVERIFY(!read("bplist01garbage"_ba, &error));
    QVERIFY2(error.startsWith(u"Binary property list:"_s), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestBinaryPlist)
#include "tst_bplist.moc"
