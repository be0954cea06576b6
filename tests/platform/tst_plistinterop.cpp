// Python's plistlib as an independent reader of the bytes we write and writer of bytes we read.
#include "platform/plist/plistio.h"
#include "plisttestsupport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <bit>
#include <limits>

using namespace vellora::plist;
using namespace plisttest;
using namespace Qt::StringLiterals;

namespace {

// Loads our file, compares it type for type with the expected value, then writes the expected
// value itself for us to read.
const char *const PythonCheck = R"(
import datetime, plistlib, struct, sys
from plistlib import UID

def same(a, b):
    if type(a) is not type(b):
        return False
    if isinstance(a, list):
        return len(a) == len(b) and all(same(x, y) for x, y in zip(a, b))
    if isinstance(a, dict):
        return list(a) == list(b) and all(same(a[k], b[k]) for k in a)
    if isinstance(a, float) and a != a:
        return b != b
    return a == b

folder, form = sys.argv[1], sys.argv[2]
with open(folder + '/expected.py', encoding='utf-8') as f:
    expected = eval(f.read())
with open(folder + '/ours', 'rb') as f:
    ours = plistlib.loads(f.read())
if not same(ours, expected):
    sys.exit('plistlib read %r\nexpected %r' % (ours, expected))
with open(folder + '/theirs', 'wb') as f:
    f.write(plistlib.dumps(expected, fmt=plistlib.FMT_XML if form == 'xml' else plistlib.FMT_BINARY,
                           sort_keys=False))
)";

// Escapes every code point as an eight-digit \U escape, so quotes, backslashes and non-ASCII text
// cannot break the literal; "A" becomes '\U00000041'.
QString pythonString(const QString &text)
{
    QString literal = u"'"_s;
    // Going through UCS-4 joins a surrogate pair into one code point, so "𝄞" becomes the single
    // escape \U0001d11e rather than two invalid halves.
    for (const char32_t c : text.toUcs4())
        literal += u"\\U%1"_s.arg(uint(c), 8, 16, QLatin1Char('0'));
    return literal + u'\'';
}

// The value as a Python expression of the types plistlib returns. XML has no UID, so there a
// UID is the CF$UID dictionary it is written as.
QString pythonLiteral(const Value &value, bool xml)
{
    switch (value.type()) {
    case Type::String:
        return pythonString(value.toString());
    case Type::Integer:
        // Values above the qint64 maximum are printed through toUnsigned, because toInteger gives
        // 0 for them; Python integers are unbounded, so quint64 max arrives exact.
        return value.isUnsignedAboveInt64() ? QString::number(value.toUnsigned())
                                            : QString::number(value.toInteger());
    case Type::Real:
        // The real goes over as its 64-bit pattern in big-endian hex and struct '>d' rebuilds it,
        // so NaN, -2.5e-300 and 0.1 arrive bit for bit with no decimal rounding; a float-width
        // 0.1f arrives as the double it widens to.
        return u"struct.unpack('>d', bytes.fromhex('%1'))[0]"_s.arg(std::bit_cast<quint64>(value.toReal()),
                                                                    16, 16, QLatin1Char('0'));
    case Type::Boolean:
        return value.toBool() ? u"True"_s : u"False"_s;
    case Type::Date:
        // Dates are seconds from 2001-01-01 and are cast to qint64, so any fraction is dropped;
        // -86400 gives midnight on 2000-12-31.
        return u"datetime.datetime(2001, 1, 1) + datetime.timedelta(seconds=%1)"_s.arg(
            qint64(value.toDate()));
    case Type::Data:
        return u"bytes.fromhex('%1')"_s.arg(QString::fromLatin1(value.toData().toHex()));
    case Type::Uid:
        return xml ? u"{'CF$UID': %1}"_s.arg(value.toUid()) : u"UID(%1)"_s.arg(value.toUid());
    case Type::Array: {
        QStringList items;
        for (const Value &item : value.toArray())
            items.append(pythonLiteral(item, xml));
        return u'[' + items.join(u", ") + u']';
    }
    case Type::Dictionary: {
        QStringList items;
        // same() compares key lists in order, so the literal must list keys in our dictionary's
        // iteration order.
        for (const auto &[key, item] : value.toDictionary())
            items.append(pythonString(key) + u": " + pythonLiteral(item, xml));
        return u'{' + items.join(u", ") + u'}';
    }
    case Type::Invalid:
        break;
    }
    // Invalid values become None, which plistlib cannot write, so the Python run fails for such
    // rows.
    return u"None"_s;
}

// plistlib has a single float type and writes every real as a double.
Value asWrittenByPython(const Value &value)
{
    switch (value.type()) {
    case Type::Real:
        return Value::fromReal(value.toReal());
    case Type::Array: {
        Array items;
        for (const Value &item : value.toArray())
            items.append(asWrittenByPython(item));
        return Value::fromArray(items);
    }
    case Type::Dictionary: {
        Dictionary entries;
        for (const auto &[key, item] : value.toDictionary())
            entries.insert(key, asWrittenByPython(item));
        return Value::fromDictionary(entries);
    }
    default:
        return value;
    }
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Succeeds only if the file opens and the whole buffer is written; a short write fails the
    // test instead of giving Python a truncated file.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestPlistInterop : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void withPlistlib_data();
    void withPlistlib();
};

void TestPlistInterop::withPlistlib_data()
{
    QTest::addColumn<Value>("value");
    QTest::addColumn<bool>("xml");

    // Integers sit on either side of the 1-, 2- and 4-byte limits and at both qint64 ends, plus
    // quint64 max; the NaN relies on same() treating NaN as equal to NaN.
    const Value scalars = dict({
        {u"strings"_s, array({str(QString()), str(u"ASCII"_s), str(u"Grüße"_s), str(u"𝄞😀"_s)})},
        {u"integers"_s,
         array({integer(0), integer(255), integer(256), integer(65535), integer(65536),
                integer(0x100000000LL), integer(-1), integer(std::numeric_limits<qint64>::min()),
                integer(std::numeric_limits<qint64>::max()),
                Value::fromUnsigned(std::numeric_limits<quint64>::max())})},
        {u"reals"_s, array({Value::fromFloat(1.5f), Value::fromFloat(0.1f), real(0.1), real(-2.5e-300),
                            real(std::numeric_limits<double>::quiet_NaN())})},
        {u"dates"_s, array({Value::fromDate(0), Value::fromDate(-86400), Value::fromDate(1210536312.0)})},
        {u"data"_s, array({data(QByteArray()), data("\x00\xff binary"_ba)})},
        {u"booleans"_s, array({boolean(true), boolean(false)})},
        {u"uids"_s, array({uid(0), uid(300), uid(0xFFFFFFFFu)})},
    });
    // Shaped like an NSKeyedArchiver archive: $top and the entries of $objects refer to other
    // objects by UID index into $objects. In the XML rows every one of these UIDs is written and
    // read as a CF$UID dictionary.
    const Value keyedArchive =
        dict({{u"$version"_s, integer(100000)},
              {u"$archiver"_s, str(u"NSKeyedArchiver"_s)},
              {u"$top"_s, dict({{u"root"_s, uid(1)}})},
              {u"$objects"_s,
               array({str(u"$null"_s),
                      dict({{u"$class"_s, uid(3)}, {u"title"_s, uid(2)}, {u"published"_s, boolean(true)}}),
                      str(u"Über"_s),
                      dict({{u"$classname"_s, str(u"Note"_s)},
                            {u"$classes"_s, array({str(u"Note"_s), str(u"NSObject"_s)})}})})}});
    // 70000 distinct integers push the object count past 65535, so a binary file needs references
    // wider than two bytes.
    Array many;
    for (int i = 0; i < 70000; ++i)
        many.append(integer(i * 3));
    Dictionary wide;
    // 300 entries whose values cycle through only seven strings, so equal strings recur many times
    // within one dictionary.
    for (int i = 0; i < 300; ++i)
        wide.insert(u"key %1"_s.arg(i), str(u"value %1"_s.arg(i % 7)));
    const Value big = array({Value::fromArray(many), Value::fromDictionary(wide)});
    // The same array object is placed three times in one row, twice in the outer array and once
    // inside a dictionary; the readers must accept it whether it was stored once or repeated.
    const Value shared = array({str(u"shared"_s)});

    // Every value is run in the binary form first and then in XML, giving rows such as "binary
    // scalars".
    for (const bool xml : {false, true}) {
        const char *form = xml ? "XML" : "binary";
        QTest::addRow("%s scalars", form) << scalars << xml;
        QTest::addRow("%s keyed archive", form) << keyedArchive << xml;
        QTest::addRow("%s big containers", form) << big << xml;
        QTest::addRow("%s shared containers", form)
            << array({shared, shared, dict({{u"s"_s, shared}})}) << xml;
    }
}

void TestPlistInterop::withPlistlib()
{
    QFETCH(Value, value);
    QFETCH(bool, xml);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString error;
    // An empty result counts as failure, and the writer's error text becomes the message.
    const QByteArray ours = xml ? writeXml(value, &error) : writeBinary(value, &error);
    QVERIFY2(!ours.isEmpty(), qPrintable(error));
    QVERIFY(writeFile(dir.filePath(u"ours"_s), ours));
    QVERIFY(writeFile(dir.filePath(u"expected.py"_s), pythonLiteral(value, xml).toUtf8()));

    QProcess python;
    // Arguments after the -c script become sys.argv[1] and sys.argv[2], the folder and the form
    // the script reads.
    python.start(u"python3"_s,
                 {u"-c"_s, QString::fromUtf8(PythonCheck), dir.path(), xml ? u"xml"_s : u"binary"_s});
    // Also fails if python3 cannot be started, since waitForFinished then returns false.
    QVERIFY2(python.waitForFinished(60000), "python3 did not run");
    // A failed check exits through sys.exit with a message, which goes to stderr and exit code 1,
    // so the mismatch shows as this failure's text.
    QVERIFY2(python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0,
             python.readAllStandardError().constData());

    QFile theirs(dir.filePath(u"theirs"_s));
    QVERIFY(theirs.open(QIODevice::ReadOnly));
    const QByteArray bytes = theirs.readAll();
    const std::optional<Value> read = xml ? readXml(bytes, &error) : readBinary(bytes, &error);
    QVERIFY2(read, qPrintable(error));
    // The comparison is against the double-widened value, because plistlib writes every real as a
    // double. In XML rows it also expects the CF$UID dictionaries Python wrote to be read back as
    // UIDs.
    QCOMPARE(*read, asWrittenByPython(value));
}

QTEST_GUILESS_MAIN(TestPlistInterop)
#include "tst_plistinterop.moc"
