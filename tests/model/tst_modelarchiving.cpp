/*
 * Checks that model objects survive a keyed archive and that malformed archives are refused. The
 * path is: `archivedValue` turns an object into a `Value` tree, `keyed::archive` writes it to
 * bytes, `keyed::unarchive` reads the bytes back given the model's class names, and
 * `restoreContainer` or `restorePreferences` rebuild objects. Tests also build `Value` trees
 * directly with `objectWith`, which skips the byte stage. This pins restore rules such as ignored
 * unknown keys and exact error texts.
 */
#include "archivetestsupport.h"

#include "model/modelarchiving.h"
#include "model/velloracontainer.h"
#include "model/velloradocument.h"
#include "model/velloragroup.h"
#include "model/velloralogobject.h"
#include "model/vellorapreferences.h"
#include "platform/keyed/keyedarchiver.h"
#include "platform/keyed/keyedunarchiver.h"
#include "values/date.h"

#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;
using archivetest::compareObjects;
using archivetest::objectWith;
using archivetest::sampleTree;
using vellora::keyed::Entry;
using vellora::keyed::Value;

namespace {

// Runs the whole pipeline. Empty bytes count as an archive failure: that error is only logged, is
// not written to `error`, and nullptr is returned. `error` receives only unarchive or restore
// errors, and a failed decode also returns nullptr.
std::shared_ptr<VelloraContainer> roundTrip(const VelloraContainer &container, QString *error = nullptr)
{
    QString archiveError;
    const QByteArray bytes = vellora::keyed::archive(archivedValue(container), &archiveError);
    if (bytes.isEmpty()) {
        qWarning() << archiveError;
        return nullptr;
    }
    vellora::keyed::UnarchiveOptions options;
    // The model's class names go in as `customClasses`; every test here that decodes bytes sets
    // this same option.
    options.customClasses = archivedClassNames();
    const std::optional<Value> decoded = vellora::keyed::unarchive(bytes, options, error);
    return decoded ? restoreContainer(*decoded, error) : nullptr;
}

} // namespace

class TestModelArchiving : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // After the field-by-field comparison, the restored records show that `fileSize` keeps the
    // archived shape. The second record's size stays absent, and the first comes back as qint64
    // even though a new record holds the double 0.0.
    void treeSurvivesAnArchiveRoundTrip()
    {
        const auto container = sampleTree();
        QString error;
        const auto restored = roundTrip(*container, &error);
        QVERIFY2(restored, qPrintable(error));
        compareObjects(*container, *restored);
        const VelloraDocumentList records = restored->groups().constFirst()->documents();
        QVERIFY(!records.at(1)->fileSize().isValid());
        QCOMPARE(records.at(0)->fileSize().metaType(), QMetaType::fromType<qint64>());
    }

    // Three settings are changed from their creation values, so the comparison covers edited
    // fields and not just defaults. Here `archive` is called without an error pointer.
    void settingsSurviveAnArchiveRoundTrip()
    {
        const auto settings = VelloraPreferences::create();
        settings->setVoucherPrefix(u"RE-"_s);
        settings->setVoucherNumber(4711);
        settings->setSortOrder(12);
        const QByteArray bytes = vellora::keyed::archive(archivedValue(*settings));
        vellora::keyed::UnarchiveOptions options;
        options.customClasses = archivedClassNames();
        QString error;
        const std::optional<Value> decoded = vellora::keyed::unarchive(bytes, options, &error);
        QVERIFY2(decoded, qPrintable(error));
        const auto restored = restorePreferences(*decoded, &error);
        QVERIFY2(restored, qPrintable(error));
        compareObjects(*settings, *restored);
    }

    // The class chain runs from the most derived class down to NSObject. Entries keep field order,
    // so the first three keys match the group's `fields()`. `isLocked` is stored as a plist
    // Boolean and the colour tag as the integer 7.
    void archivedObjectsCarryTheirClassChain()
    {
        const Value value = archivedValue(*VelloraGroup::create());
        QCOMPARE(value.classes(),
                 (QStringList{u"VelloraGroup"_s, u"VelloraDatabaseObject"_s, u"NSObject"_s}));
        QStringList keys;
        for (const Entry &entry : value.entries())
            keys.append(entry.first);
        QCOMPARE(keys.first(3), (QStringList{u"uniqueID"_s, u"creationDate"_s, u"groupTitle"_s}));
        QCOMPARE(value.value(u"isLocked")->scalar().type(), vellora::plist::Type::Boolean);
        QCOMPARE(value.value(u"groupColorTag")->scalar().toInteger(), 7);
    }

    // Restoring applies no creation values. With only `containerTitle` stored, the identifier,
    // creation date and logs all stay absent rather than being generated.
    void restoringAppliesNoValuesAtCreation()
    {
        const Value stored =
            objectWith(u"VelloraContainer"_s, {{u"containerTitle"_s, Value::string(u"Alt"_s)}});
        QString error;
        const auto container = restoreContainer(stored, &error);
        QVERIFY2(container, qPrintable(error));
        QCOMPARE(container->containerTitle(), u"Alt"_s);
        QVERIFY(!container->logs().isValid());
        QVERIFY(!container->value(u"uniqueID").isValid());
        QVERIFY(!container->value(u"creationDate").isValid());
    }

    // The unknown key `futureField` is skipped without an error. A nil `Value` for
    // `containerDescription` leaves that field absent rather than failing or storing an empty
    // text.
    void unknownKeysAndNilFieldsAreIgnored()
    {
        const Value stored =
            objectWith(u"VelloraContainer"_s, {{u"futureField"_s, Value::integer(3)},
                                               {u"containerDescription"_s, Value()},
                                               {u"containerTitle"_s, Value::string(u"X"_s)}});
        QString error;
        const auto container = restoreContainer(stored, &error);
        QVERIFY2(container, qPrintable(error));
        QCOMPARE(container->containerTitle(), u"X"_s);
        QVERIFY(!container->value(u"containerDescription").isValid());
    }

    // Each row pairs a malformed stored value with the exact error text `restoreContainer` must
    // produce. Field errors name the field in curly quotes and the kind found: text, number,
    // dictionary or list. The last row nests a number three levels down in `tags`, and the message
    // reports `tags` as holding a list.
    void wrongValuesAreRefused_data()
    {
        QTest::addColumn<Value>("stored");
        QTest::addColumn<QString>("error");

        const Value group = objectWith(u"VelloraGroup"_s, {});
        QTest::newRow("not an object") << Value::string(u"container"_s)
                                       << u"expected an object of class VelloraContainer but found a text"_s;
        QTest::newRow("another class")
            << group
            << u"expected an object of class VelloraContainer but found an object of "
               "class VelloraGroup"_s;
        QTest::newRow("number for a text")
            << objectWith(u"VelloraContainer"_s, {{u"containerTitle"_s, Value::integer(1)}})
            << u"field \u201ccontainerTitle\u201d of VelloraContainer holds a number"_s;
        QTest::newRow("text for a date")
            << objectWith(u"VelloraContainer"_s, {{u"creationDate"_s, Value::string(u"today"_s)}})
            << u"field \u201ccreationDate\u201d of VelloraContainer holds a text"_s;
        QTest::newRow("dictionary for the groups")
            << objectWith(u"VelloraContainer"_s, {{u"groups"_s, Value::dictionary({})}})
            << u"field \u201cgroups\u201d of VelloraContainer holds a dictionary"_s;
        QTest::newRow("a record among the groups")
            << objectWith(u"VelloraContainer"_s,
                          {{u"groups"_s, Value::array({objectWith(u"VelloraDocument"_s, {})})}})
            << u"expected an object of class VelloraGroup but found an object of class VelloraDocument"_s;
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

    void wrongValuesAreRefused()
    {
        QFETCH(Value, stored);
        QFETCH(QString, error);
        QString actual;
        // `restoreContainer` must return null and write its message into `actual`, which is then
        // compared word for word.
        QVERIFY(!restoreContainer(stored, &actual));
        QCOMPARE(actual, error);
    }

    // A valid archived record is taken from a real tree and placed twice in one group's
    // `documents`. Archiving the result still yields bytes, but `unarchive` must refuse them with
    // a non-empty error before any restore runs.
    void sharedRecordIsRefusedByTheUnarchiver()
    {
        auto container = VelloraContainer::create();
        auto group = VelloraGroup::create();
        auto record = VelloraDocument::create();
        group->setDocuments({record});
        container->setGroups({group});
        Value value = archivedValue(*container);
        const Value recordValue =
            value.value(u"groups")->elements().at(0).value(u"documents")->elements().at(0);
        const Value groupTwice =
            objectWith(u"VelloraGroup"_s, {{u"documents"_s, Value::array({recordValue, recordValue})}});
        const Value shared = objectWith(u"VelloraContainer"_s, {{u"groups"_s, Value::array({groupTwice})}});
        const QByteArray bytes = vellora::keyed::archive(shared);
        QVERIFY(!bytes.isEmpty());
        vellora::keyed::UnarchiveOptions options;
        options.customClasses = archivedClassNames();
        QString error;
        QVERIFY(!vellora::keyed::unarchive(bytes, options, &error));
        QVERIFY(!error.isEmpty());
    }
};

// As in the other test file, the macro provides `main` with a QCoreApplication, and the moc
// include compiles the Q_OBJECT class declared in this file.
QTEST_GUILESS_MAIN(TestModelArchiving)
#include "tst_modelarchiving.moc"
