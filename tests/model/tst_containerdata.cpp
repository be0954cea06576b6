// The streaming coder of the sealed container archive: what it writes reads back through itself,
// the generic unarchiver and Python's plistlib, holds the same objects as the generic archiver's
// output, and what it refuses it refuses as the unarchiver and restoreContainer() do.

#include "archivetestsupport.h"
#include "rawarchive.h"

#include "model/containerdata.h"
#include "platform/keyed/keyedarchiver.h"
#include "platform/keyed/keyedunarchiver.h"
#include "platform/plist/plistio.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using archivetest::compareObjects;
using archivetest::objectWith;
using archivetest::sampleTree;
using vellora::keyed::Mutability;
using vellora::keyed::Value;

namespace {

// The same archive made the generic way: the container converted to values, then archived.
QByteArray genericArchive(const Value &container)
{
    // Wraps the container value in a mutable dictionary under "container" and archives it with the
    // generic keyed archiver.
    return vellora::keyed::archive(Value::dictionary({{u"container"_s, container}}, Mutability::Mutable));
}

std::shared_ptr<VelloraContainer> genericRead(const QByteArray &bytes, QString *error)
{
    // Registers the application's archived class names so that the unarchiver accepts those
    // classes.
    vellora::keyed::UnarchiveOptions options;
    options.customClasses = archivedClassNames();
    const std::optional<Value> contents = vellora::keyed::unarchive(bytes, options, error);
    // Unreadable bytes or a missing "container" entry end in nullptr, and restoreContainer turns
    // the value into objects or reports its own error.
    const Value *container = contents ? contents->value(u"container") : nullptr;
    return container ? restoreContainer(*container, error) : nullptr;
}

std::shared_ptr<VelloraContainer> containerWithoutLogs()
{
    auto container = sampleTree();
    // A null QVariant leaves the logs field absent rather than an empty list, and the round trip
    // must keep it absent.
    container->setFieldValue(VelloraContainer::Logs, QVariant());
    return container;
}

// Texts beyond the shared length, repeated; numbers of every kind; a dictionary with content.
std::shared_ptr<VelloraContainer> containerOfEveryValue()
{
    auto container = sampleTree();
    auto group = VelloraGroup::create();
    const QString longText = QString(200, u'x') + u"Ä"_s;
    VelloraDocumentList records;
    for (int i = 0; i < 3; ++i) {
        auto record = VelloraDocument::create();
        record->setContentString(longText);
        record->setTitle(u"same title"_s);
        // Three kinds of size: a double, a float, and 2^63 as an unsigned value, one past the
        // largest qint64.
        record->setFileSize(i == 0 ? QVariant(2.5) : i == 1 ? QVariant(1.5f) : QVariant(quint64(1) << 63));
        // An empty tags list, which differs from an absent one.
        record->setTags({});
        records.append(record);
    }
    records.constFirst()->setFieldValue(
        VelloraDocument::Properties,
        QVariant::fromValue(Value::dictionary(
            {{u"$note"_s, Value::string(u"kept"_s)},
             {u"nested"_s, Value::array({Value::integer(-1), Value::date(0.5), Value::data("\x01\x02"_ba)})}},
            Mutability::Mutable)));
    group->setDocuments(records);
    container->setGroups(container->groups() << group);
    return container;
}

// A raw archive of {"container": ...}: class descriptions at UIDs 1 to 5, the dictionary at 6,
// its key at 7, and `objects` from UID 8 on, the container first.
enum ClassUid : quint64 { DictionaryClass = 1, ArrayClass, ContainerClass, GroupClass, DocumentClass };
constexpr quint64 FirstObject = 8;

QByteArray rawContainer(std::initializer_list<rawarchive::Value> objects)
{
    using namespace rawarchive;
    // Builds a class description whose chain runs from the given name through
    // VelloraDatabaseObject to NSObject.
    const auto chain = [](const QString &name) {
        return classDescription({name, u"VelloraDatabaseObject"_s, u"NSObject"_s});
    };
    Archive archive;
    archive.add(classDescription({u"NSMutableDictionary"_s, u"NSDictionary"_s, u"NSObject"_s}));
    archive.add(classDescription({u"NSMutableArray"_s, u"NSArray"_s, u"NSObject"_s}));
    archive.add(chain(u"VelloraContainer"_s));
    archive.add(chain(u"VelloraGroup"_s));
    archive.add(chain(u"VelloraDocument"_s));
    // The root dictionary maps its single key at UID 7 to the first object, which each caller
    // makes the container.
    archive.add(
        dict({{u"NS.keys"_s, uids({7})}, {u"NS.objects"_s, uids({FirstObject})}, {u"$class"_s, uid(1)}}));
    archive.add(str(u"container"_s));
    for (const rawarchive::Value &object : objects)
        archive.add(object);
    // The "root" entry of $top points at the dictionary at UID 6, so readers reach the container
    // through its "container" key.
    archive.top = dict({{u"root"_s, uid(6)}});
    return archive.bytes();
}

rawarchive::Value rawObject(quint64 classUid,
                            std::initializer_list<std::pair<QString, rawarchive::Value>> fields)
{
    rawarchive::Dictionary object;
    for (const auto &[key, value] : fields)
        object.insert(key, value);
    // Every object names its class by UID: one from ClassUid, or one the caller added itself as a
    // description.
    object.insert(u"$class"_s, rawarchive::uid(classUid));
    return rawarchive::Value::fromDictionary(object);
}

rawarchive::Value rawList(std::initializer_list<quint64> elements)
{
    // A list is an array-class object whose NS.objects holds the given UIDs.
    return rawObject(ArrayClass, {{u"NS.objects"_s, rawarchive::uids(elements)}});
}

} // namespace

class TestContainerData : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data()
    {
        // Each row is a whole tree, from an empty new container to one holding every kind of
        // value.
        QTest::addColumn<std::shared_ptr<VelloraContainer>>("container");
        QTest::newRow("new container") << VelloraContainer::create();
        QTest::newRow("groups, records and log") << sampleTree();
        QTest::newRow("container without a log") << containerWithoutLogs();
        QTest::newRow("every kind of value") << containerOfEveryValue();
    }

    void roundTrip()
    {
        QFETCH(std::shared_ptr<VelloraContainer>, container);
        QString error;
        // An empty result means failure, with the reason in error.
        const QByteArray bytes = archiveContainerData(*container, &error);
        QVERIFY2(!bytes.isEmpty(), qPrintable(error));

        // The streaming reader must restore the tree it wrote.
        const auto streamed = unarchiveContainerData(bytes, &error);
        QVERIFY2(streamed, qPrintable(error));
        compareObjects(*container, *streamed);

        // The generic unarchiver followed by restoreContainer must read the same bytes to the same
        // tree.
        const auto generic = genericRead(bytes, &error);
        QVERIFY2(generic, qPrintable(error));
        compareObjects(*container, *generic);

        // The streaming reader must also accept what the generic archiver writes.
        const auto fromGenericBytes =
            unarchiveContainerData(genericArchive(archivedValue(*container)), &error);
        QVERIFY2(fromGenericBytes, qPrintable(error));
        compareObjects(*container, *fromGenericBytes);
    }

    // Reuses the roundTrip rows.
    void holdsTheGenericArchiversObjects_data() { roundTrip_data(); }

    // Same UIDs, same entries: only the layout of the property list may differ.
    void holdsTheGenericArchiversObjects()
    {
        QFETCH(std::shared_ptr<VelloraContainer>, container);
        const auto objectsOf = [](const QByteArray &bytes) {
            // Reads the bytes as a binary property list; unreadable bytes give an empty
            // dictionary, which the first check below rejects.
            const std::optional<vellora::plist::Value> plist = vellora::plist::readBinary(bytes);
            return plist ? *plist->dictionaryPtr() : vellora::plist::Dictionary();
        };
        const vellora::plist::Dictionary streamed = objectsOf(archiveContainerData(*container, nullptr));
        const vellora::plist::Dictionary generic = objectsOf(genericArchive(archivedValue(*container)));
        QVERIFY(!streamed.isEmpty());
        // Only $objects and $top are compared, so other top-level entries and the binary layout
        // may differ.
        QVERIFY(*streamed.value(u"$objects") == *generic.value(u"$objects"));
        QVERIFY(*streamed.value(u"$top") == *generic.value(u"$top"));
    }

    void isTheSameForTheSameTree()
    {
        const auto container = containerOfEveryValue();
        // Archiving the same tree twice must give identical bytes, so the output depends on
        // nothing but the tree.
        QCOMPARE(archiveContainerData(*container, nullptr), archiveContainerData(*container, nullptr));
    }

    void readsBackInPlistlib()
    {
        const auto container = sampleTree();
        QTemporaryDir dir;
        QFile file(dir.filePath(u"contents.plist"_s));
        // The file lives in a temporary directory that is removed along with dir when the test
        // ends.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(archiveContainerData(*container, nullptr));
        file.close();
        // Follows the UIDs from "$top" to every record's title.
        const QString script = uR"(
import json, plistlib, sys
archive = plistlib.load(open(sys.argv[1], 'rb'))
objects = archive['$objects']
get = lambda uid: objects[uid.data]
contents = get(archive['$top']['root'])
keys = [get(k) for k in contents['NS.keys']]
container = get(contents['NS.objects'][keys.index('container')])
titles = [get(get(record)['title']) for group in get(container['groups'])['NS.objects']
          for record in get(get(group)['documents'])['NS.objects']]
print(json.dumps([archive['$archiver'], get(container['$class'])['$classname'], titles], ensure_ascii=False))
)"_s;
        QProcess python;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Forces UTF-8 output so that the non-ASCII title prints unchanged with
        // ensure_ascii=False.
        environment.insert(u"PYTHONIOENCODING"_s, u"utf-8"_s);
        python.setProcessEnvironment(environment);
        // Needs python3 on the PATH; the script receives the file path as its first argument.
        python.start(u"python3"_s, {u"-c"_s, script, file.fileName()});
        QVERIFY2(python.waitForFinished(60000), "python3 did not run");
        // A failing script reports its standard error as the failure message.
        QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
        QStringList titles;
        for (const auto &group : container->groups()) {
            for (const auto &record : group->documents())
                titles.append(u"\""_s + record->title() + u"\""_s);
        }
        // Built the way json.dumps formats a list by default: strings in double quotes, separated
        // by a comma and a space.
        const QString expected =
            u"[\"NSKeyedArchiver\", \"VelloraContainer\", [%1]]"_s.arg(titles.join(u", "_s));
        // The output must name NSKeyedArchiver as the archiver and VelloraContainer as the class,
        // and give every record's title in order.
        QCOMPARE(QString::fromUtf8(python.readAllStandardOutput()).trimmed(), expected);
    }

    void refusedAsRestoring_data()
    {
        QTest::addColumn<Value>("stored");
        QTest::addColumn<QString>("error");
        // Each row is a stored value that both readers must refuse with exactly this message.
        QTest::newRow("another class")
            << objectWith(u"VelloraGroup"_s, {})
            << u"expected an object of class VelloraContainer but found an object of class VelloraGroup"_s;
        // Field type errors name the field in curly quotes, its class, and the kind of value
        // found.
        QTest::newRow("number for a text")
            << objectWith(u"VelloraContainer"_s, {{u"containerTitle"_s, Value::integer(1)}})
            << u"field \u201ccontainerTitle\u201d of VelloraContainer holds a number"_s;
        QTest::newRow("text for a date")
            << objectWith(u"VelloraContainer"_s, {{u"creationDate"_s, Value::string(u"today"_s)}})
            << u"field \u201ccreationDate\u201d of VelloraContainer holds a text"_s;
        QTest::newRow("dictionary for the groups")
            << objectWith(u"VelloraContainer"_s, {{u"groups"_s, Value::dictionary({})}})
            << u"field \u201cgroups\u201d of VelloraContainer holds a dictionary"_s;
        QTest::newRow("text for the logs")
            << objectWith(u"VelloraContainer"_s, {{u"logs"_s, Value::string(u"none"_s)}})
            << u"field \u201clogs\u201d of VelloraContainer holds a text"_s;
        // The elements of groups are checked for their class too.
        QTest::newRow("a record among the groups")
            << objectWith(u"VelloraContainer"_s,
                          {{u"groups"_s, Value::array({objectWith(u"VelloraDocument"_s, {})})}})
            << u"expected an object of class VelloraGroup but found an object of class VelloraDocument"_s;
        // A null element is reported as nothing.
        QTest::newRow("nil among the groups")
            << objectWith(u"VelloraContainer"_s, {{u"groups"_s, Value::array({Value()})}})
            << u"expected an object of class VelloraGroup but found nothing"_s;
        // One wrongly typed element fails the whole tags field, and the message says the field
        // holds a list.
        QTest::newRow("a number among the tags")
            << objectWith(
                   u"VelloraContainer"_s,
                   {{u"groups"_s,
                     Value::array({objectWith(
                         u"VelloraGroup"_s,
                         {{u"documents"_s, Value::array({objectWith(
                                               u"VelloraDocument"_s,
                                               {{u"tags"_s, Value::array({Value::integer(5)})}})})}})})}})
            << u"field \u201ctags\u201d of VelloraDocument holds a list"_s;
    }

    void refusedAsRestoring()
    {
        QFETCH(Value, stored);
        QFETCH(QString, error);
        // The value is archived the generic way, so the bytes are well formed and only restoring
        // can refuse them.
        const QByteArray bytes = genericArchive(stored);
        QString restoring;
        // The message from restoreContainer and the one from the streaming coder must match word
        // for word.
        QVERIFY(!genericRead(bytes, &restoring));
        QCOMPARE(restoring, error);
        QString streaming;
        QVERIFY(!unarchiveContainerData(bytes, &streaming));
        QCOMPARE(streaming, error);
    }

    void refusedAsUnarchiving_data()
    {
        using namespace rawarchive;
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");

        // Container 8, groups list 9, group 10, documents list 11, record 12.
        QTest::newRow("record holding itself")
            << rawContainer({rawObject(ContainerClass, {{u"groups"_s, uid(9)}}), rawList({10}),
                             rawObject(GroupClass, {{u"documents"_s, uid(11)}}), rawList({12}),
                             rawObject(DocumentClass, {{u"properties"_s, uid(12)}})})
            << u"reference cycle: object 12 is reached again from inside itself, in \"properties\" of object 12"_s;
        // Record 12 points back at list 9, which contains it by way of group 10 and list 11.
        QTest::newRow("record reaching its group list")
            << rawContainer({rawObject(ContainerClass, {{u"groups"_s, uid(9)}}), rawList({10}),
                             rawObject(GroupClass, {{u"documents"_s, uid(11)}}), rawList({12}),
                             rawObject(DocumentClass, {{u"tags"_s, uid(9)}})})
            << u"reference cycle: object 9 is reached again from inside itself, in \"tags\" of object 12"_s;
        // Groups 10 and 13 both list record 12, through lists 11 and 14, and the message names the
        // second reference.
        QTest::newRow("record in two groups")
            << rawContainer({rawObject(ContainerClass, {{u"groups"_s, uid(9)}}), rawList({10, 13}),
                             rawObject(GroupClass, {{u"documents"_s, uid(11)}}), rawList({12}),
                             rawObject(DocumentClass, {}), rawObject(GroupClass, {{u"documents"_s, uid(14)}}),
                             rawList({12})})
            << u"object 12 (VelloraDocument) is referenced more than once, again in \"NS.objects\" of object 14"_s;
        // Group 13 reuses list 11, and a list holding application objects may be referenced only
        // once.
        QTest::newRow("record list shared by two groups")
            << rawContainer({rawObject(ContainerClass, {{u"groups"_s, uid(9)}}), rawList({10, 13}),
                             rawObject(GroupClass, {{u"documents"_s, uid(11)}}), rawList({12}),
                             rawObject(DocumentClass, {}),
                             rawObject(GroupClass, {{u"documents"_s, uid(11)}})})
            << u"object 11, which contains application objects, is referenced more than once, again in \"documents\" of object 13"_s;
        // The container also holds record 12 under the unknown key "spare"; the expected message
        // places the repeat in list 11.
        QTest::newRow("record also under an unknown key")
            << rawContainer({rawObject(ContainerClass, {{u"groups"_s, uid(9)}, {u"spare"_s, uid(12)}}),
                             rawList({10}), rawObject(GroupClass, {{u"documents"_s, uid(11)}}), rawList({12}),
                             rawObject(DocumentClass, {})})
            << u"object 12 (VelloraDocument) is referenced more than once, again in \"NS.objects\" of object 11"_s;
        // Objects 0 to 8 exist, so $objects holds 9 entries and UID 99 is out of range.
        QTest::newRow("UID beyond $objects")
            << rawContainer({rawObject(ContainerClass, {{u"groups"_s, uid(99)}})})
            << u"invalid object reference 99 in \"groups\" of object 8 ($objects holds 9)"_s;
        // Here the objects run to 11, so $objects holds 12 entries and 77 is out of range.
        QTest::newRow("record UID beyond $objects")
            << rawContainer({rawObject(ContainerClass, {{u"groups"_s, uid(9)}}), rawList({10}),
                             rawObject(GroupClass, {{u"documents"_s, uid(11)}}), rawList({77})})
            << u"invalid object reference 77 in \"NS.objects\" of object 11 ($objects holds 12)"_s;
        // NS.objects must hold UIDs, so an integer is refused.
        QTest::newRow("list of numbers for the groups")
            << rawContainer({rawObject(ContainerClass, {{u"groups"_s, uid(9)}}),
                             rawObject(ArrayClass, {{u"NS.objects"_s, array({integer(1)})}})})
            << u"\"NS.objects\" of object 9 is missing or not an array of object references"_s;
        // Object 10 names the description at UID 11, whose class the reader does not accept.
        QTest::newRow("class not allowed")
            << rawContainer({rawObject(ContainerClass, {{u"groups"_s, uid(9)}}), rawList({10}),
                             rawObject(11, {}), classDescription({u"Evil"_s, u"NSObject"_s})})
            << u"class \"Evil\" of object 10 is not allowed"_s;
        // A plain dictionary with no $class entry.
        QTest::newRow("record without a class")
            << rawContainer({rawObject(ContainerClass, {{u"groups"_s, uid(9)}}), rawList({10}),
                             rawObject(GroupClass, {{u"documents"_s, uid(11)}}), rawList({12}),
                             dict({{u"title"_s, uid(0)}})})
            << u"\"$class\" of object 12 is missing or not an object reference"_s;
        // An array may not be stored inline in a field.
        QTest::newRow("array stored in a field")
            << rawContainer({rawObject(ContainerClass, {{u"containerTitle"_s, array({uid(0)})}})})
            << u"\"containerTitle\" of object 8 holds an array, which is not supported there"_s;
        // The "container" entry must be an object, not a string.
        QTest::newRow("container is a text")
            << rawContainer({str(u"container"_s)})
            << u"expected an object of class VelloraContainer but found a text"_s;
        // Seven bytes are too few for a binary property list, and the reader's own error text is
        // passed on.
        QTest::newRow("not a property list")
            << "bplist0"_ba
            << u"not a binary property list: Binary property list: file too short (7 bytes)"_s;
        {
            Archive archive;
            archive.add(str(u"x"_s));
            // With only a string in it, the archive's contents hold no container.
            QTest::newRow("no container") << archive.bytes() << u"the archive contents hold no container"_s;
            // Each row takes the bytes at the moment it is added, so the changes below do not
            // affect earlier rows.
            archive.top = dict({{u"other"_s, uid(1)}});
            QTest::newRow("no root") << archive.bytes() << u"the keyed archive has no \"root\" object"_s;
            // This archive also lacks "root", yet the expected message is about $archiver, so the
            // archiver name is checked first.
            archive.archiver = str(u"NSArchiver"_s);
            QTest::newRow("wrong $archiver")
                << archive.bytes()
                << u"not a keyed archive: \"$archiver\" is \"NSArchiver\", expected \"NSKeyedArchiver\""_s;
        }
    }

    void refusedAsUnarchiving()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        QString message;
        // These hand-built archives go only to the streaming coder, which must refuse each with
        // exactly the given message.
        QVERIFY(!unarchiveContainerData(bytes, &message));
        QCOMPARE(message, error);
    }
};

QTEST_GUILESS_MAIN(TestContainerData)
#include "tst_containerdata.moc"
