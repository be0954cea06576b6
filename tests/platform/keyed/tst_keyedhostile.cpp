// Keyed archives made to break a reader: each must be refused with a message that names the
// fault, without a crash, a hang or a runaway allocation.

#include "rawarchive.h"

#include "platform/keyed/keyedunarchiver.h"

#include <QTest>
#include <QtEndian>

using namespace Qt::StringLiterals;
using namespace rawarchive;
using vellora::keyed::UnarchiveOptions;

namespace {

// Inheritance chains for class descriptions, most specific class first, as classDescription takes
// them.
const QStringList NSArrayChain{u"NSArray"_s, u"NSObject"_s};
const QStringList NSDictionaryChain{u"NSDictionary"_s, u"NSObject"_s};
const QStringList NoteChain{u"Note"_s, u"NSObject"_s};

// An archive whose root (object 1) is an NSArray of the given references; its class description
// is appended last.
Archive arrayArchive(std::initializer_list<quint64> references, quint64 classUid)
{
    Archive archive;
    // The root lands at UID 1. classUid must point to a class description the caller adds
    // afterwards, at 2 when nothing else is added first.
    archive.add(dict({{u"NS.objects"_s, uids(references)}, {u"$class"_s, uid(classUid)}}));
    return archive;
}

// A chain of NSArrays, each holding the next, `length` long.
QByteArray arrayChain(quint64 length)
{
    Archive archive;
    // Room for $null, every array and the class description, so a million appends do not keep
    // reallocating.
    archive.objects.reserve(qsizetype(length) + 2);
    // The arrays take UIDs 1 to length, and the class description comes right after them.
    const quint64 classUid = length + 1;
    // Object i refers to i + 1 and the last refers to 0, the $null entry, which ends the chain.
    // With length 3: 1 holds 2, 2 holds 3, 3 holds 0, and the class sits at 4.
    for (quint64 i = 1; i <= length; ++i)
        archive.add(
            dict({{u"NS.objects"_s, uids({i + 1 < classUid ? i + 1 : 0})}, {u"$class"_s, uid(classUid)}}));
    archive.add(classDescription(NSArrayChain));
    return archive.bytes();
}

// `levels` NSArrays, each holding the next one `fanOut` times: few objects, astronomically many
// paths.
QByteArray referenceBomb(quint64 levels, int fanOut)
{
    Archive archive;
    // Levels take UIDs 1 to levels, the shared string comes at levels + 1, and the class
    // description at levels + 2.
    const quint64 classUid = levels + 2;
    for (quint64 level = 1; level <= levels; ++level) {
        Array references;
        for (int i = 0; i < fanOut; ++i)
            references.append(uid(level + 1));
        archive.add(dict({{u"NS.objects"_s, Value::fromArray(references)}, {u"$class"_s, uid(classUid)}}));
    }
    // For referenceBomb(30, 16), object 30 expands to 17 values (itself and 16 copies of the
    // string) and object 29 to 16 × 17 + 1 = 273. Object 25 reaches 17,895,697, still under
    // 100,000,000, and object 24 is the first past it.
    archive.add(str(u"x"_s));
    archive.add(classDescription(NSArrayChain));
    return archive.bytes();
}

// A bplist00 file put together from encoded objects, for what our own writer refuses to produce.
QByteArray rawBplist(const QList<QByteArray> &objects)
{
    // Objects follow the 8-byte header in the given order, and each one's start is recorded for
    // the offset table.
    QByteArray file("bplist00");
    QList<quint64> offsets;
    for (const QByteArray &object : objects) {
        offsets.append(quint64(file.size()));
        file += object;
    }
    const quint64 tableOffset = quint64(file.size());
    for (const quint64 offset : offsets) {
        char bytes[4];
        // Offsets are written as 4 big-endian bytes, matching the offset size set in the trailer.
        qToBigEndian(quint32(offset), bytes);
        file.append(bytes, 4);
    }
    // The 32-byte trailer starts zeroed. Besides the two sizes it records the object count at byte
    // 8 and the offset table's start at byte 24. The top-object index is among the fields left
    // zero, so the first object given is the top.
    QByteArray trailer(32, '\0');
    trailer[6] = 4; // offset size
    trailer[7] = 4; // reference size
    qToBigEndian(quint64(objects.size()), trailer.data() + 8);
    qToBigEndian(quint64(tableOffset), trailer.data() + 24);
    return file + trailer;
}

// Encodes an object reference in 4 big-endian bytes, the reference size rawBplist's trailer
// declares.
QByteArray reference(quint32 index)
{
    char bytes[4];
    qToBigEndian(index, bytes);
    return QByteArray(bytes, 4);
}

} // namespace

class TestKeyedHostile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refused_data();
    void refused();
    void refusedByPropertyListReader_data();
    void refusedByPropertyListReader();
    void limitsFollowOptions_data();
    void limitsFollowOptions();
    void sharedCustomObjectAcceptedWhenAllowed();
    void sharedFoundationObjectsAccepted();
};

void TestKeyedHostile::refused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");

    // Layout of the archive: $objects[1] is the root, further objects follow.
    {
        // The root's only reference is its own UID 1, and the description at 2 names a mutable
        // array, so the cycle shows at the root's first element.
        Archive archive = arrayArchive({1}, 2);
        archive.add(classDescription({u"NSMutableArray"_s, u"NSArray"_s, u"NSObject"_s}));
        QTest::newRow("array holding itself")
            << archive.bytes()
            << u"reference cycle: object 1 is reached again from inside itself, in \"NS.objects\" of object 1"_s;
    }
    {
        // Object 1 holds 2, 2 leads to 3 through "next", and 3 leads back to 1 through "back". The
        // error names the last link, in object 3. Descriptions: NSArray at 4, Note at 5.
        Archive archive = arrayArchive({2}, 4);
        archive.add(dict({{u"next"_s, uid(3)}, {u"$class"_s, uid(5)}}));
        archive.add(dict({{u"back"_s, uid(1)}, {u"$class"_s, uid(5)}}));
        archive.add(classDescription(NSArrayChain));
        archive.add(classDescription(NoteChain));
        QTest::newRow("cycle through two objects")
            << archive.bytes()
            << u"reference cycle: object 1 is reached again from inside itself, in \"back\" of object 3"_s;
    }
    {
        // The root lists object 2, a Note, twice; NSArray's description is at 3 and Note's at 4.
        // Without allowSharedCustomObjects the second visit is refused, while
        // sharedCustomObjectAcceptedWhenAllowed builds the same layout and passes.
        Archive archive = arrayArchive({2, 2}, 3);
        archive.add(dict({{u"$class"_s, uid(4)}}));
        archive.add(classDescription(NSArrayChain));
        archive.add(classDescription(NoteChain));
        QTest::newRow("custom object reached twice")
            << archive.bytes()
            << u"object 2 (Note) is referenced more than once, again in \"NS.objects\" of object 1"_s;
    }
    {
        // Object 2 is itself an NSArray sharing description 4 with the root, and it holds the Note
        // at 3. Sharing 2 is refused for what it contains, unlike the shared empty array in
        // sharedFoundationObjectsAccepted.
        Archive archive = arrayArchive({2, 2}, 4);
        archive.add(dict({{u"NS.objects"_s, uids({3})}, {u"$class"_s, uid(4)}}));
        archive.add(dict({{u"$class"_s, uid(5)}}));
        archive.add(classDescription(NSArrayChain));
        archive.add(classDescription(NoteChain));
        QTest::newRow("array of custom objects reached twice")
            << archive.bytes()
            << u"object 2, which contains application objects, is referenced more than once, again in \"NS.objects\" of object 1"_s;
    }
    {
        // $objects holds $null, the root and the description at 2, three entries in all, so 57 is
        // out of range.
        Archive archive = arrayArchive({57}, 2);
        archive.add(classDescription(NSArrayChain));
        QTest::newRow("reference past the end of $objects")
            << archive.bytes()
            << u"invalid object reference 57 in \"NS.objects\" of object 1 ($objects holds 3)"_s;
    }
    {
        Archive archive;
        // Only $null and the string at 1 exist, so root UID 9 is out of range.
        archive.top = dict({{u"root"_s, uid(9)}});
        archive.add(str(u"lonely"_s));
        QTest::newRow("root reference past the end")
            << archive.bytes() << u"invalid object reference 9 in \"root\" of $top ($objects holds 2)"_s;
    }
    {
        Archive archive;
        // The class is the plain integer 2, not a UID, although index 2 does hold a valid
        // description. The kind of value is what fails.
        archive.add(dict({{u"NS.objects"_s, uids({})}, {u"$class"_s, integer(2)}}));
        archive.add(classDescription(NSArrayChain));
        QTest::newRow("$class not a reference")
            << archive.bytes() << u"\"$class\" of object 1 is missing or not an object reference"_s;
    }
    {
        Archive archive;
        archive.add(dict({{u"NS.objects"_s, uids({})}}));
        QTest::newRow("$class missing")
            << archive.bytes() << u"\"$class\" of object 1 is missing or not an object reference"_s;
    }
    {
        Archive archive;
        archive.add(dict({{u"NS.objects"_s, uids({})}, {u"$class"_s, uid(2)}}));
        // Index 2 exists, but it is a string, not a dictionary with $classname and $classes.
        archive.add(str(u"NSArray"_s));
        QTest::newRow("$class leads to a string")
            << archive.bytes() << u"class reference 2 of object 1 does not lead to a class description"_s;
    }
    {
        Archive archive;
        // Only two entries exist, so class reference 7 is out of range. The wording differs from
        // the error for an object reference past the end.
        archive.add(dict({{u"NS.objects"_s, uids({})}, {u"$class"_s, uid(7)}}));
        QTest::newRow("$class past the end") << archive.bytes() << u"invalid class reference 7 in object 1"_s;
    }
    {
        Archive archive;
        archive.add(dict({{u"NS.objects"_s, uids({})}, {u"$class"_s, uid(2)}}));
        // $classes must be an array; a single string is refused even though it matches $classname.
        archive.add(dict({{u"$classname"_s, str(u"NSArray"_s)}, {u"$classes"_s, str(u"NSArray"_s)}}));
        QTest::newRow("$classes a string")
            << archive.bytes() << u"\"$classes\" of class description 2 is not an array of strings"_s;
    }
    {
        Archive archive;
        archive.add(dict({{u"NS.objects"_s, uids({})}, {u"$class"_s, uid(2)}}));
        // One non-string entry is enough to refuse the whole $classes array.
        archive.add(dict(
            {{u"$classname"_s, str(u"NSArray"_s)}, {u"$classes"_s, array({str(u"NSArray"_s), integer(5)})}}));
        QTest::newRow("$classes holding a number")
            << archive.bytes() << u"\"$classes\" of class description 2 is not an array of strings"_s;
    }
    {
        Archive archive;
        archive.add(dict({{u"NS.objects"_s, uids({})}, {u"$class"_s, uid(2)}}));
        // Both fields are well formed, but $classname must equal the first entry of $classes.
        archive.add(dict({{u"$classname"_s, str(u"Note"_s)},
                          {u"$classes"_s, array({str(u"NSArray"_s), str(u"NSObject"_s)})}}));
        QTest::newRow("$classes not starting with $classname")
            << archive.bytes()
            << u"class description 2 names \"Note\" but its \"$classes\" start with \"NSArray\""_s;
    }
    {
        Archive archive;
        archive.add(dict({{u"$class"_s, uid(2)}}));
        // refused allows only Note, so any other custom name is refused at object 1, whatever it
        // resembles.
        archive.add(classDescription({u"NSKeyedArchiverEvil"_s, u"NSObject"_s}));
        QTest::newRow("class not allowed")
            << archive.bytes() << u"class \"NSKeyedArchiverEvil\" of object 1 is not allowed"_s;
    }
    {
        Archive archive;
        // Each header row also adds a string as root, so the only fault is in the header.
        archive.archiver = str(u"NSArchiver"_s);
        archive.add(str(u"x"_s));
        QTest::newRow("wrong $archiver")
            << archive.bytes()
            << u"not a keyed archive: \"$archiver\" is \"NSArchiver\", expected \"NSKeyedArchiver\""_s;
    }
    {
        Archive archive;
        // An invalid Value makes bytes() leave $archiver out entirely.
        archive.archiver = Value();
        archive.add(str(u"x"_s));
        QTest::newRow("no $archiver")
            << archive.bytes() << u"not a keyed archive: \"$archiver\" is missing or not a string"_s;
    }
    {
        Archive archive;
        // Being one off from 100000 is enough to be refused.
        archive.version = integer(99999);
        archive.add(str(u"x"_s));
        QTest::newRow("wrong $version")
            << archive.bytes() << u"unsupported keyed archive version 99999 (expected 100000)"_s;
    }
    {
        Archive archive;
        // The right number written as a string is still refused, since the version must be an
        // integer.
        archive.version = str(u"100000"_s);
        archive.add(str(u"x"_s));
        QTest::newRow("$version a string")
            << archive.bytes() << u"\"$version\" of the keyed archive is missing or not an integer"_s;
    }
    {
        Archive archive;
        archive.top = array({uid(1)});
        archive.add(str(u"x"_s));
        QTest::newRow("$top an array")
            << archive.bytes() << u"\"$top\" of the keyed archive is missing or not a dictionary"_s;
    }
    {
        Archive archive;
        // Replacing the marker at index 0 leaves every UID in place, so only the $null check can
        // fail.
        archive.objects[0] = str(u"nil"_s);
        archive.add(str(u"x"_s));
        QTest::newRow("$objects without $null")
            << archive.bytes() << u"\"$objects\" of the keyed archive does not start with \"$null\""_s;
    }
    // Written straight through writeBinary rather than Archive, so the top of the property list is
    // an array and no header exists.
    QTest::newRow("property list not a dictionary")
        << vellora::plist::writeBinary(array({str(u"$null"_s)}))
        << u"not a keyed archive: the property list is not a dictionary"_s;
    {
        Archive archive;
        // Two keys, at 2 and 3, but only one value, at 4; the lengths are reported as 2 and 1.
        archive.add(
            dict({{u"NS.keys"_s, uids({2, 3})}, {u"NS.objects"_s, uids({4})}, {u"$class"_s, uid(5)}}));
        archive.add(str(u"a"_s));
        archive.add(str(u"b"_s));
        archive.add(str(u"value"_s));
        archive.add(classDescription(NSDictionaryChain));
        QTest::newRow("NS.keys longer than NS.objects")
            << archive.bytes() << u"\"NS.keys\" and \"NS.objects\" of object 1 differ in length (2 and 1)"_s;
    }
    {
        Archive archive;
        // The key and its value are both object 2, the integer 7, so the key check fails at index
        // 0.
        archive.add(dict({{u"NS.keys"_s, uids({2})}, {u"NS.objects"_s, uids({2})}, {u"$class"_s, uid(3)}}));
        archive.add(integer(7));
        archive.add(classDescription(NSDictionaryChain));
        QTest::newRow("dictionary key not a string")
            << archive.bytes() << u"key 0 of dictionary object 1 is not a string"_s;
    }
    {
        Archive archive;
        // Both keys reference the same string object 2, so the key repeats although only one
        // string object exists.
        archive.add(
            dict({{u"NS.keys"_s, uids({2, 2})}, {u"NS.objects"_s, uids({2, 2})}, {u"$class"_s, uid(3)}}));
        archive.add(str(u"twice"_s));
        archive.add(classDescription(NSDictionaryChain));
        QTest::newRow("dictionary key repeated")
            << archive.bytes() << u"dictionary object 1 holds the key \"twice\" twice"_s;
    }
    {
        Archive archive;
        // NS.objects holds an integer instead of UIDs, which is refused with the same message as a
        // missing NS.objects.
        archive.add(dict({{u"NS.objects"_s, array({integer(1)})}, {u"$class"_s, uid(2)}}));
        archive.add(classDescription(NSArrayChain));
        QTest::newRow("NS.objects holding a number")
            << archive.bytes()
            << u"\"NS.objects\" of object 1 is missing or not an array of object references"_s;
    }
    {
        Archive archive;
        // NS.time must be a number; a string fails as if the field were absent.
        archive.add(dict({{u"NS.time"_s, str(u"yesterday"_s)}, {u"$class"_s, uid(2)}}));
        archive.add(classDescription({u"NSDate"_s, u"NSObject"_s}));
        QTest::newRow("date without a time")
            << archive.bytes() << u"\"NS.time\" of object 1 is missing or not a number"_s;
    }
    {
        Archive archive;
        // NS.string points at $null, UID 0, which does not count as text.
        archive.add(dict({{u"NS.string"_s, uid(0)}, {u"$class"_s, uid(2)}}));
        archive.add(classDescription({u"NSMutableString"_s, u"NSString"_s, u"NSObject"_s}));
        QTest::newRow("mutable string without text")
            << archive.bytes() << u"\"NS.string\" of object 1 is missing or not a string"_s;
    }
    {
        Archive archive;
        // NSRangeCount claims 3 ranges while NSRangeData holds only 2 bytes, too few for them.
        archive.add(dict({{u"NSRangeCount"_s, integer(3)},
                          {u"NSRangeData"_s, Value::fromData("\x01\x02"_ba)},
                          {u"$class"_s, uid(2)}}));
        archive.add(classDescription({u"NSIndexSet"_s, u"NSObject"_s}));
        QTest::newRow("index set with too few ranges")
            << archive.bytes() << u"\"NSRangeData\" of index set object 1 does not hold 3 ranges"_s;
    }
    {
        Archive archive;
        // Inside a custom object an array written inline is refused, even one that only holds a
        // $null reference.
        archive.add(dict({{u"items"_s, array({uid(0)})}, {u"$class"_s, uid(2)}}));
        archive.add(classDescription(NoteChain));
        QTest::newRow("array stored inside an object")
            << archive.bytes() << u"\"items\" of object 1 holds an array, which is not supported there"_s;
    }
    {
        Archive archive;
        // The root entry is a raw plist array instead of a dictionary with $class.
        archive.add(array({uid(0)}));
        QTest::newRow("object stored as a bare array")
            << archive.bytes() << u"object 1 is stored as an array, which is not an object"_s;
    }
    // With the depth limit of 100 that these default options give, the walk stops at object 100,
    // long before the end of the million-object chain.
    QTest::newRow("UID chain a million long")
        << arrayChain(1'000'000)
        << u"objects are nested deeper than 100 levels, at \"NS.objects\" of object 100"_s;
    // 16 references a level: level 24 would expand to 286,331,153 values.
    QTest::newRow("shared-reference bomb")
        << referenceBomb(30, 16)
        << u"object 24 expands to more than 100000000 values through shared references"_s;
    {
        Archive archive;
        archive.top = dict({{u"other"_s, uid(1)}});
        archive.add(str(u"x"_s));
        // With no "root" entry in $top, unarchive has nothing to return, even though the rest of
        // the archive is well formed.
        QTest::newRow("no root key") << archive.bytes() << u"the keyed archive has no \"root\" object"_s;
    }
}

void TestKeyedHostile::refused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);

    QVERIFY(!bytes.isEmpty());
    UnarchiveOptions options;
    // Note is allowed so that rows using it fail on their own fault, not on the class check. Every
    // other custom name stays refused.
    options.customClasses = {u"Note"_s};
    QString message;
    // The whole message is compared, so rewording an unarchiver error means updating its row here.
    QVERIFY(!vellora::keyed::unarchive(bytes, options, &message));
    QCOMPARE(message, error);
}

void TestKeyedHostile::refusedByPropertyListReader_data()
{
    QTest::addColumn<QByteArray>("bytes");

    // The object table is well formed but the archive's property list itself is hostile; what
    // the message says beyond its first words is the property-list reader's business.
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("text") << "not a plist at all, just words"_ba;
    // Dropping the last byte of an otherwise valid archive cuts into the trailer at the end of the
    // file.
    QTest::newRow("truncated archive") << arrayArchive({}, 0).bytes().chopped(1);

    // An array claiming 2^32 elements.
    QTest::newRow("count of 2^32") << rawBplist({"\xAF\x13\x00\x00\x00\x01\x00\x00\x00\x00"_ba});

    // Object i is an array holding a reference to object i + 1, so the 100,000 arrays nest one
    // inside the next, and the final entry ends the chain.
    QList<QByteArray> nested;
    for (quint32 i = 0; i < 100'000; ++i)
        nested.append("\xA1"_ba + reference(i + 1));
    nested.append("\x51x"_ba);
    QTest::newRow("100,000 nested arrays") << rawBplist(nested);
}

void TestKeyedHostile::refusedByPropertyListReader()
{
    QFETCH(QByteArray, bytes);

    QString message;
    // Empty options: these inputs must fail in the property-list reader, whose messages share the
    // prefix checked below.
    QVERIFY(!vellora::keyed::unarchive(bytes, {}, &message));
    // Only the prefix is fixed, so the reader's own wording can change without breaking these
    // rows.
    QVERIFY2(message.startsWith(u"not a binary property list: "_s), qPrintable(message));
}

void TestKeyedHostile::limitsFollowOptions_data()
{
    QTest::addColumn<int>("maxDepth");
    QTest::addColumn<qsizetype>("maxObjects");
    QTest::addColumn<quint64>("maxTreeSize");
    QTest::addColumn<QString>("error"); // empty: accepted

    // The archive: an array (object 1) holding an array (object 2) holding the string "x" twice.
    QTest::newRow("within every limit") << 3 << qsizetype(3) << quint64(4) << QString();
    // Row one sets every limit to exactly what the archive needs and is accepted, so the limits
    // are inclusive. Depth counts object 1, object 2 and the string as three levels, so a limit of
    // 2 stops inside object 2.
    QTest::newRow("one level too deep")
        << 2 << qsizetype(3) << quint64(4)
        << u"objects are nested deeper than 2 levels, at \"NS.objects\" of object 2"_s;
    // A limit of 3 is met exactly although $objects has five entries, so $null and the class
    // description do not count toward it.
    QTest::newRow("one object too many")
        << 3 << qsizetype(2) << quint64(4) << u"the archive holds more than 2 objects"_s;
    // Values count every node of the expanded tree: object 1, object 2 and the string twice make
    // 4, so a limit of 3 is exceeded at object 1.
    QTest::newRow("one value too many")
        << 3 << qsizetype(3) << quint64(3)
        << u"object 1 expands to more than 3 values through shared references"_s;
}

void TestKeyedHostile::limitsFollowOptions()
{
    QFETCH(int, maxDepth);
    QFETCH(qsizetype, maxObjects);
    QFETCH(quint64, maxTreeSize);
    QFETCH(QString, error);

    // The archive from the data function: object 1 holds 2, 2 holds the string 3 twice, and both
    // arrays use the description at 4.
    Archive archive = arrayArchive({2}, 4);
    archive.add(dict({{u"NS.objects"_s, uids({3, 3})}, {u"$class"_s, uid(4)}}));
    archive.add(str(u"x"_s));
    archive.add(classDescription(NSArrayChain));

    UnarchiveOptions options;
    options.maxDepth = maxDepth;
    options.maxObjects = maxObjects;
    options.maxTreeSize = maxTreeSize;
    QString message;
    const std::optional<vellora::keyed::Value> root =
        vellora::keyed::unarchive(archive.bytes(), options, &message);
    // A row with an empty error expects success, and then the message must also stay empty.
    QCOMPARE(bool(root), error.isEmpty());
    QCOMPARE(message, error);
}

void TestKeyedHostile::sharedCustomObjectAcceptedWhenAllowed()
{
    // Same layout as the "custom object reached twice" row, now decoded with sharing allowed.
    Archive archive = arrayArchive({2, 2}, 3);
    archive.add(dict({{u"$class"_s, uid(4)}}));
    archive.add(classDescription(NSArrayChain));
    archive.add(classDescription(NoteChain));

    UnarchiveOptions options;
    options.customClasses = {u"Note"_s};
    options.allowSharedCustomObjects = true;
    QString error;
    const std::optional<vellora::keyed::Value> root =
        vellora::keyed::unarchive(archive.bytes(), options, &error);
    QVERIFY2(root, qPrintable(error));
    QCOMPARE(root->elements().size(), 2);
    // One object, decoded once.
    QCOMPARE(root->elements().at(0).identity(), root->elements().at(1).identity());
    QCOMPARE(root->elements().at(0).className(), u"Note"_s);
}

void TestKeyedHostile::sharedFoundationObjectsAccepted()
{
    // The platform shares its empty-array singleton and constant strings between objects.
    Archive archive;
    // The root is a Note whose first and second fields share the empty array at 2, and whose name
    // and alias share the string at 4. Note's description is at 5 and NSArray's at 3.
    archive.add(dict({{u"first"_s, uid(2)},
                      {u"second"_s, uid(2)},
                      {u"name"_s, uid(4)},
                      {u"alias"_s, uid(4)},
                      {u"$class"_s, uid(5)}}));
    archive.add(dict({{u"NS.objects"_s, uids({})}, {u"$class"_s, uid(3)}}));
    archive.add(classDescription(NSArrayChain));
    archive.add(str(u"shared"_s));
    archive.add(classDescription(NoteChain));

    // allowSharedCustomObjects stays off, so this passes only because the shared objects are not
    // custom ones.
    UnarchiveOptions options;
    options.customClasses = {u"Note"_s};
    QString error;
    const std::optional<vellora::keyed::Value> root =
        vellora::keyed::unarchive(archive.bytes(), options, &error);
    QVERIFY2(root, qPrintable(error));
    // Equal identity shows the shared array is decoded once and handed to both fields.
    QCOMPARE(root->value(u"first")->identity(), root->value(u"second")->identity());
    QCOMPARE(root->value(u"alias")->toString(), u"shared"_s);
}

QTEST_GUILESS_MAIN(TestKeyedHostile)
#include "tst_keyedhostile.moc"
