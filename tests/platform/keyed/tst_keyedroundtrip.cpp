// Our archiver against our unarchiver and against an independent reader and writer (Python's
// plistlib, which knows UIDs).

#include "platform/keyed/keyedarchiver.h"
#include "platform/keyed/keyedunarchiver.h"
#include "platform/plist/plistio.h"

#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;
using vellora::keyed::Entry;
using vellora::keyed::IndexRange;
using vellora::keyed::Mutability;
using vellora::keyed::UnarchiveOptions;
using vellora::keyed::Value;

// Checks the keyed archiver three ways: archive-then-unarchive round trips over a table of values,
// the exact object layout as an independent reader (Python's plistlib) sees it, and decoding of an
// archive Python wrote by hand. Values are built with the `Value` factories and passed to
// `vellora::keyed::archive`, which answers bytes or, on refusal, empty bytes plus a message. Those
// bytes go to `unarchive` with options naming the allowed custom classes. Raw layout is inspected
// either through `vellora::plist::readBinary` or through a temporary file that a `python3`
// subprocess reads. Tests needing Python fail, rather than skip, when `python3` is absent.
Q_DECLARE_METATYPE(vellora::keyed::Value)

namespace {

// Class chains run from the most derived class to `NSObject`; the layout test expects them stored
// in this order as `$classes`.
const QStringList GroupChain{u"VelloraGroup"_s, u"VelloraDatabaseObject"_s, u"NSObject"_s};
const QStringList DocumentChain{u"VelloraDocument"_s, u"VelloraDatabaseObject"_s, u"NSObject"_s};

// Custom class names the unarchiver is told to accept; "Invoice" is needed only by the archive
// Python writes.
UnarchiveOptions modelOptions()
{
    UnarchiveOptions options;
    options.customClasses = {u"VelloraGroup"_s, u"VelloraDocument"_s, u"Invoice"_s};
    return options;
}

// Counts the string as one level, so nested(3) gives [["bottom"]] and any depth of 1 or less gives
// the bare string.
Value nested(int depth)
{
    Value value = Value::string(u"bottom"_s);
    for (int i = 1; i < depth; ++i)
        value = Value::array({value});
    return value;
}

// Runs a Python script and answers what it printed; nullopt when Python is missing or failed.
std::optional<QByteArray> runPython(const QString &script, const QStringList &arguments)
{
    // Without python3 on the PATH the caller's QVERIFY fails; the test is not skipped.
    const QString python = QStandardPaths::findExecutable(u"python3"_s);
    if (python.isEmpty()) {
        qWarning("python3 not found");
        return std::nullopt;
    }
    QProcess process;
    // The script is passed inline with -c, so sys.argv[1] in the script is the first entry of
    // `arguments`.
    process.start(python, QStringList{u"-c"_s, script} + arguments);
    // A run longer than 60 seconds, a crash or a nonzero exit code all count as failure, and
    // stderr is logged to show why.
    if (!process.waitForFinished(60'000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        qWarning("python3 failed: %s", process.readAllStandardError().constData());
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

// A group with one record, in the shape the model archives: every field an object reference.
Value sampleGroup()
{
    // Both records hold `isLocked` false, so the layout test can see the one shared `false`
    // object.
    const Value record = Value::object(
        DocumentChain, {{u"uniqueID"_s, Value::string(u"D-1"_s)},
                        {u"isLocked"_s, Value::boolean(false)},
                        {u"tags"_s, Value::array({Value::string(u"a"_s)}, Mutability::Mutable)}});
    // `$weird` exercises escaping of field names that start with `$`, `note` stores nil as UID 0,
    // and the empty mutable dictionary still needs its own class entry.
    return Value::object(GroupChain, {{u"uniqueID"_s, Value::string(u"G-1"_s)},
                                      {u"creationDate"_s, Value::date(0.5)},
                                      {u"groupTitle"_s, Value::string(u"Inbox"_s, Mutability::Mutable)},
                                      {u"documents"_s, Value::array({record}, Mutability::Mutable)},
                                      {u"groupColorTag"_s, Value::integer(7)},
                                      {u"isLocked"_s, Value::boolean(false)},
                                      {u"$weird"_s, Value::string(u"x"_s)},
                                      {u"note"_s, Value()},
                                      {u"properties"_s, Value::dictionary({}, Mutability::Mutable)}});
}

} // namespace

// Qt Test runs each private slot as a test, and each `_data` slot feeds its rows to the slot of
// the same name.
class TestKeyedRoundTrip : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsBackWhatItWrites_data();
    void readsBackWhatItWrites();
    void sharedNodeStaysShared();
    void layoutAsPythonReadsIt();
    void decodesArchiveWrittenByPython();
    void sharesEqualImmutableScalarsOnly();
    void keepsSinglePrecision();
    void refusesToArchive_data();
    void refusesToArchive();
};

void TestKeyedRoundTrip::readsBackWhatItWrites_data()
{
    QTest::addColumn<Value>("value");

    QTest::newRow("nil") << Value();
    QTest::newRow("empty string") << Value::string(QString());
    QTest::newRow("ascii string") << Value::string(u"Rechnung 2025-17"_s);
    QTest::newRow("non-ascii string") << Value::string(u"Grüße, 10 € — 書類"_s);
    QTest::newRow("surrogate pairs") << Value::string(u"receipt 🧾 📎"_s);
    QTest::newRow("mutable string") << Value::string(u"editable"_s, Mutability::Mutable);
    // Must not be taken for the `$null` placeholder that the archive keeps at object 0.
    QTest::newRow("string that reads like $null") << Value::string(u"$null"_s);
    QTest::newRow("zero") << Value::integer(0);
    QTest::newRow("minus one") << Value::integer(-1);
    QTest::newRow("int64 min") << Value::integer(std::numeric_limits<qint64>::min());
    QTest::newRow("int64 max") << Value::integer(std::numeric_limits<qint64>::max());
    // Goes through the plist layer because this value lies above the qint64 range that
    // `Value::integer` takes.
    QTest::newRow("uint64 max") << Value::number(
        vellora::plist::Value::fromUnsigned(std::numeric_limits<quint64>::max()));
    QTest::newRow("real 1.0") << Value::real(1.0);
    QTest::newRow("real 0.1") << Value::real(0.1);
    QTest::newRow("negative zero") << Value::real(-0.0);
    // This row passes only if `Value`'s comparison counts a NaN equal to a NaN.
    QTest::newRow("NaN") << Value::real(std::nan(""));
    QTest::newRow("infinity") << Value::real(std::numeric_limits<double>::infinity());
    QTest::newRow("float32") << Value::float32(1.1f);
    QTest::newRow("true") << Value::boolean(true);
    QTest::newRow("false") << Value::boolean(false);
    QTest::newRow("date at the epoch") << Value::date(0.0);
    QTest::newRow("date before the epoch") << Value::date(-1'000'000'000.25);
    QTest::newRow("date 2038-01-19T03:14:08Z") << Value::date(1169176448.0);
    QTest::newRow("date 2039-05-12T20:05:12Z") << Value::date(1210536312.0);
    QTest::newRow("date with fraction") << Value::date(757382400.123456789);
    QTest::newRow("empty data") << Value::data(QByteArray());
    QTest::newRow("binary data") << Value::data(QByteArray("\x00\xFF\x80\x7F", 4));
    QTest::newRow("mutable data") << Value::data("bytes"_ba, Mutability::Mutable);
    QTest::newRow("empty array") << Value::array({});
    QTest::newRow("mixed array") << Value::array(
        {Value::integer(1), Value::string(u"one"_s), Value(), Value::null()}, Mutability::Mutable);
    // A `$class` key in a plain dictionary has to come back as a key, not be read as a class
    // reference.
    QTest::newRow("dictionary") << Value::dictionary({{u"$class"_s, Value::string(u"not a class"_s)},
                                                      {u"b"_s, Value::integer(2)},
                                                      {u"a"_s, Value::array({Value::integer(1)})}});
    QTest::newRow("mutable dictionary") << Value::dictionary({{u"k"_s, Value()}}, Mutability::Mutable);
    QTest::newRow("set") << Value::set({Value::integer(1), Value::string(u"1"_s)});
    QTest::newRow("mutable set") << Value::set({Value::boolean(true)}, Mutability::Mutable);
    QTest::newRow("empty index set") << Value::indexSet({});
    QTest::newRow("index set of one range") << Value::indexSet({IndexRange{5, 3}}, Mutability::Mutable);
    // The last range starts at quint64 max minus 1 with length 1, so it ends exactly at the top of
    // the unsigned range.
    QTest::newRow("index set of many ranges") << Value::indexSet(
        {IndexRange{0, 1}, IndexRange{200, 1000}, IndexRange{std::numeric_limits<quint64>::max() - 1, 1}});
    QTest::newRow("null") << Value::null();
    QTest::newRow("group with record") << sampleGroup();
    // Field names `$class`, `$$` and `$` all collide with the archive's own keys unless the writer
    // escapes them.
    QTest::newRow("field names starting with $") << Value::object(
        DocumentChain, {{u"$class"_s, Value::integer(1)}, {u"$$"_s, Value::integer(2)}, {u"$"_s, Value()}});
    // Exactly at the depth limit, so it must still archive; the refusal table uses one level more.
    QTest::newRow("nested 100 deep") << nested(vellora::keyed::DefaultMaxDepth);
}

void TestKeyedRoundTrip::readsBackWhatItWrites()
{
    QFETCH(Value, value);

    QString error;
    // An empty result means the archiver refused, and `error` then holds the reason.
    const QByteArray bytes = vellora::keyed::archive(value, &error);
    QVERIFY2(!bytes.isEmpty(), qPrintable(error));
    // Archiving again without an error pointer must give the same bytes, so the output may not
    // depend on hashing order or addresses.
    QCOMPARE(vellora::keyed::archive(value), bytes);
    // Uses the model options, because the rows with objects use the VelloraGroup and
    // VelloraDocument classes.
    const std::optional<Value> decoded = vellora::keyed::unarchive(bytes, modelOptions(), &error);
    QVERIFY2(decoded, qPrintable(error));
    QVERIFY(*decoded == value);
}

void TestKeyedRoundTrip::sharedNodeStaysShared()
{
    const Value record = Value::object(DocumentChain, {{u"uniqueID"_s, Value::string(u"D-1"_s)}});
    const Value list = Value::array({record, record});
    const QByteArray bytes = vellora::keyed::archive(list);

    UnarchiveOptions options = modelOptions();
    // With default options, one custom object referenced from two places makes unarchiving fail.
    QVERIFY(!vellora::keyed::unarchive(bytes, options));
    options.allowSharedCustomObjects = true;
    const std::optional<Value> decoded = vellora::keyed::unarchive(bytes, options);
    QVERIFY(decoded);
    QVERIFY(*decoded == list);
    // Once sharing is allowed, both elements must be the same decoded node, not two equal copies.
    QCOMPARE(decoded->elements().at(0).identity(), decoded->elements().at(1).identity());
}

void TestKeyedRoundTrip::layoutAsPythonReadsIt()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(u"group.archive"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(vellora::keyed::archive(sampleGroup()));
    file.close();

    // Turns UIDs into {"UID": n} and every dictionary into its key list plus items, because
    // QJsonDocument compares objects without regard to key order and the key list keeps it.
    const QString script = uR"(
import json, plistlib, sys
def plain(o):
    if isinstance(o, plistlib.UID): return {"UID": o.data}
    if isinstance(o, dict): return {"keys": list(o.keys()), "items": {k: plain(v) for k, v in o.items()}}
    if isinstance(o, list): return [plain(v) for v in o]
    return o
with open(sys.argv[1], "rb") as f:
    print(json.dumps(plain(plistlib.load(f))))
)"_s;
    const std::optional<QByteArray> output = runPython(script, {file.fileName()});
    QVERIFY(output);

    // Objects numbered as first met, each class described once, after the object that needed it;
    // fields in the model's order with "$class" last; the "$"-field escaped; nil as UID 0; equal
    // immutable strings and numbers (false) stored once.
    const QByteArray expected = R"({"keys": ["$version", "$archiver", "$top", "$objects"], "items": {
  "$version": 100000, "$archiver": "NSKeyedArchiver",
  "$top": {"keys": ["root"], "items": {"root": {"UID": 1}}},
  "$objects": [
    "$null",
    {"keys": ["uniqueID", "creationDate", "groupTitle", "documents", "groupColorTag", "isLocked", "$$weird", "note",
              "properties", "$class"],
     "items": {"uniqueID": {"UID": 2}, "creationDate": {"UID": 3}, "groupTitle": {"UID": 5}, "documents": {"UID": 7},
               "groupColorTag": {"UID": 15}, "isLocked": {"UID": 10}, "$$weird": {"UID": 16}, "note": {"UID": 0},
               "properties": {"UID": 17}, "$class": {"UID": 19}}},
    "G-1",
    {"keys": ["NS.time", "$class"], "items": {"NS.time": 0.5, "$class": {"UID": 4}}},
    {"keys": ["$classname", "$classes"], "items": {"$classname": "NSDate", "$classes": ["NSDate", "NSObject"]}},
    {"keys": ["NS.string", "$class"], "items": {"NS.string": "Inbox", "$class": {"UID": 6}}},
    {"keys": ["$classname", "$classes"],
     "items": {"$classname": "NSMutableString", "$classes": ["NSMutableString", "NSString", "NSObject"]}},
    {"keys": ["NS.objects", "$class"], "items": {"NS.objects": [{"UID": 8}], "$class": {"UID": 13}}},
    {"keys": ["uniqueID", "isLocked", "tags", "$class"],
     "items": {"uniqueID": {"UID": 9}, "isLocked": {"UID": 10}, "tags": {"UID": 11}, "$class": {"UID": 14}}},
    "D-1",
    false,
    {"keys": ["NS.objects", "$class"], "items": {"NS.objects": [{"UID": 12}], "$class": {"UID": 13}}},
    "a",
    {"keys": ["$classname", "$classes"],
     "items": {"$classname": "NSMutableArray", "$classes": ["NSMutableArray", "NSArray", "NSObject"]}},
    {"keys": ["$classname", "$classes"],
     "items": {"$classname": "VelloraDocument", "$classes": ["VelloraDocument", "VelloraDatabaseObject", "NSObject"]}},
    7,
    "x",
    {"keys": ["NS.keys", "NS.objects", "$class"], "items": {"NS.keys": [], "NS.objects": [], "$class": {"UID": 18}}},
    {"keys": ["$classname", "$classes"],
     "items": {"$classname": "NSMutableDictionary", "$classes": ["NSMutableDictionary", "NSDictionary", "NSObject"]}},
    {"keys": ["$classname", "$classes"],
     "items": {"$classname": "VelloraGroup", "$classes": ["VelloraGroup", "VelloraDatabaseObject", "NSObject"]}}
  ]}})";
    QJsonParseError parseError;
    const QJsonDocument expectedDocument = QJsonDocument::fromJson(expected, &parseError);
    QVERIFY2(!expectedDocument.isNull(), qPrintable(parseError.errorString()));
    const QJsonDocument actual = QJsonDocument::fromJson(*output);
    // Logs what Python printed, since QCOMPARE on two JSON documents shows little of where they
    // differ.
    if (actual != expectedDocument)
        qWarning("python3 read: %s", output->constData());
    QCOMPARE(actual, expectedDocument);
}

void TestKeyedRoundTrip::decodesArchiveWrittenByPython()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"invoice.archive"_s);
    // Keys are dumped with sort_keys=False so `$class` sits in the middle of the fields.
    // `$$amount` is an escaped field name, object 9 is never referenced, the dictionary's key and
    // value reuse objects 3 and 4, and U(0) stands for nil.
    const QString script = uR"(
import plistlib, sys
U = plistlib.UID
def chain(*names): return {"$classname": names[0], "$classes": list(names)}
objects = [
    "$null",
    {"number": U(3), "$class": U(2), "paid": True, "count": 3, "$$amount": U(4), "lines": U(5), "issued": U(8),
     "meta": U(10), "nothing": U(0)},
    chain("Invoice", "NSObject"),
    "R-2025-001",
    12.5,
    {"NS.objects": [U(6), U(7)], "$class": U(11)},
    {"NS.string": "first line", "$class": U(12)},
    "zweite Zeile \u00e4",
    {"NS.time": -86400.0, "$class": U(13)},
    "never referenced",
    {"NS.keys": [U(3)], "NS.objects": [U(4)], "$class": U(14)},
    chain("NSMutableArray", "NSArray", "NSObject"),
    chain("NSMutableString", "NSString", "NSObject"),
    chain("NSDate", "NSObject"),
    chain("NSDictionary", "NSObject"),
]
archive = {"$version": 100000, "$archiver": "NSKeyedArchiver", "$top": {"root": U(1)}, "$objects": objects}
with open(sys.argv[1], "wb") as f:
    plistlib.dump(archive, f, fmt=plistlib.FMT_BINARY, sort_keys=False)
)"_s;
    QVERIFY(runPython(script, {path}));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));

    QString error;
    // Reads the whole file; an empty or truncated file should make `unarchive` answer nullopt and
    // fill `error`.
    const std::optional<Value> invoice = vellora::keyed::unarchive(file.readAll(), modelOptions(), &error);
    QVERIFY2(invoice, qPrintable(error));
    // Expected decoding: `$$amount` becomes `$amount`, the NSString object becomes a mutable
    // string while the plain one stays immutable, and the U(0) field becomes a nil `Value`.
    const Value expected =
        Value::object({u"Invoice"_s, u"NSObject"_s},
                      {{u"number"_s, Value::string(u"R-2025-001"_s)},
                       {u"paid"_s, Value::boolean(true)},
                       {u"count"_s, Value::integer(3)},
                       {u"$amount"_s, Value::real(12.5)},
                       {u"lines"_s, Value::array({Value::string(u"first line"_s, Mutability::Mutable),
                                                  Value::string(u"zweite Zeile ä"_s)},
                                                 Mutability::Mutable)},
                       {u"issued"_s, Value::date(-86400.0)},
                       {u"meta"_s, Value::dictionary({{u"R-2025-001"_s, Value::real(12.5)}})},
                       {u"nothing"_s, Value()}});
    QVERIFY(*invoice == expected);
}

void TestKeyedRoundTrip::sharesEqualImmutableScalarsOnly()
{
    const Value list = Value::array(
        {Value::string(u"a"_s), Value::string(u"a"_s), Value::string(u"a"_s, Mutability::Mutable),
         Value::string(u"a"_s, Mutability::Mutable), Value::data("d"_ba), Value::data("d"_ba),
         Value::integer(1), Value::real(1.0), Value::boolean(true)});
    // Reads the archive as a bare property list, so the object table can be checked without the
    // unarchiver.
    const std::optional<vellora::plist::Value> plist =
        vellora::plist::readBinary(vellora::keyed::archive(list));
    QVERIFY(plist);
    // Objects[1] is the root array, because the root is the first object met after `$null`.
    const vellora::plist::Array objects = plist->dictionaryPtr()->value(u"$objects")->toArray();
    const vellora::plist::Array references = objects.at(1).dictionaryPtr()->value(u"NS.objects")->toArray();
    QList<quint64> uids;
    for (const vellora::plist::Value &reference : references)
        uids.append(reference.toUid());
    // "a" once; two mutable strings (one class description between them); data twice; 1, 1.0
    // and true kept apart.
    QCOMPARE(uids, (QList<quint64>{2, 2, 3, 5, 6, 7, 8, 9, 10}));
    QCOMPARE(objects.size(), 12);
}

void TestKeyedRoundTrip::keepsSinglePrecision()
{
    const QByteArray bytes = vellora::keyed::archive(Value::float32(1.0f));
    const std::optional<vellora::plist::Value> plist = vellora::plist::readBinary(bytes);
    QVERIFY(plist);
    // A lone float is stored in place at object 1 as a plist real, with no wrapper object or class
    // entry.
    const vellora::plist::Value stored = plist->dictionaryPtr()->value(u"$objects")->toArray().at(1);
    QCOMPARE(stored.type(), vellora::plist::Type::Real);
    QVERIFY(stored.isFloat32());
    // Empty options are enough here because no custom class appears.
    const std::optional<Value> decoded = vellora::keyed::unarchive(bytes, {});
    QVERIFY(decoded);
    QVERIFY(decoded->scalar().isFloat32());
}

void TestKeyedRoundTrip::refusesToArchive_data()
{
    QTest::addColumn<Value>("value");
    QTest::addColumn<QString>("error");

    // One level past the limit used by the "nested 100 deep" round-trip row.
    QTest::newRow("nested 101 deep") << nested(vellora::keyed::DefaultMaxDepth + 1)
                                     << u"cannot archive: values are nested deeper than 100 levels"_s;
    // Application objects may not take a foundation class's name, which the archive would
    // otherwise treat as that class.
    QTest::newRow("object named like a foundation class")
        << Value::object({u"NSArray"_s, u"NSObject"_s}, {})
        << u"cannot archive: an application object may not be named \"NSArray\", a foundation class"_s;
    QTest::newRow("object without class")
        << Value::object({}, {}) << u"cannot archive: an object has no class name"_s;
    QTest::newRow("dictionary repeating a key")
        << Value::dictionary({{u"k"_s, Value::integer(1)}, {u"k"_s, Value::integer(2)}})
        << u"cannot archive: a dictionary holds the key \"k\" twice"_s;
    QTest::newRow("object repeating a field")
        << Value::object(DocumentChain, {{u"title"_s, Value()}, {u"title"_s, Value()}})
        << u"cannot archive: object of class \"VelloraDocument\" holds the field \"title\" twice"_s;
}

void TestKeyedRoundTrip::refusesToArchive()
{
    QFETCH(Value, value);
    QFETCH(QString, error);

    QString message;
    // A refusal must leave the output empty, and the message must match the expected text exactly.
    QVERIFY(vellora::keyed::archive(value, &message).isEmpty());
    QCOMPARE(message, error);
}

QTEST_GUILESS_MAIN(TestKeyedRoundTrip)
#include "tst_keyedroundtrip.moc"
