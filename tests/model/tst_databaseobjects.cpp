/*
 * Exercises the model object classes directly, without any archive. It checks the order of each
 * class's fields, the values a new object holds, identifiers and keyed access, the parent chain up
 * to the archive controller, lock inheritance, colour-tag images and tag and extension texts.
 * Data-driven slots pair with a `_data` slot whose rows QTest feeds in one by one through QFETCH.
 * `newObjectOfClass` turns a row's class name into a fresh object, so one test body serves every
 * class.
 */
#include "fakearchivecontroller.h"

#include "localize/localizedstring.h"
#include "model/numbertoimagetransformer.h"
#include "model/velloracontainer.h"
#include "model/velloradocument.h"
#include "model/velloragroup.h"
#include "model/velloralogobject.h"
#include "model/vellorapreferences.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Compares the name against each class's archived name in turn. Any name that matches none of the
// four checks falls through to a preferences object, and the "settings" rows depend on that
// fallback.
std::shared_ptr<VelloraDatabaseObject> newObjectOfClass(const QString &className)
{
    if (className == VelloraContainer::archivedClassName)
        return VelloraContainer::create();
    if (className == VelloraGroup::archivedClassName)
        return VelloraGroup::create();
    if (className == VelloraDocument::archivedClassName)
        return VelloraDocument::create();
    if (className == VelloraLogObject::archivedClassName)
        return VelloraLogObject::create();
    return VelloraPreferences::create();
}

} // namespace

class TestDatabaseObjects : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives one class's keys in the exact order `fields()` returns them. The whole list
    // is compared at once, so an added, dropped or reordered field fails that row.
    void fieldsInArchiveOrder_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QStringList>("keys");

        QTest::newRow("container") << u"VelloraContainer"_s
                                   << QStringList{u"uniqueID"_s,       u"creationDate"_s,
                                                  u"containerTitle"_s, u"containerDescription"_s,
                                                  u"groups"_s,         u"logs"_s,
                                                  u"properties"_s};
        QTest::newRow("group") << u"VelloraGroup"_s
                               << QStringList{u"uniqueID"_s,         u"creationDate"_s, u"groupTitle"_s,
                                              u"groupDescription"_s, u"documents"_s,    u"groupColorTag"_s,
                                              u"isLocked"_s,         u"properties"_s};
        QTest::newRow("log entry") << u"VelloraLogObject"_s
                                   << QStringList{u"uniqueID"_s,       u"creationDate"_s, u"logKind"_s,
                                                  u"objectUniqueID"_s, u"logText"_s,      u"properties"_s};
        QTest::newRow("record") << u"VelloraDocument"_s
                                << QStringList{u"uniqueID"_s,         u"creationDate"_s,   u"fileDate"_s,
                                               u"modificationDate"_s, u"string"_s,         u"path"_s,
                                               u"iconPath"_s,         u"name"_s,           u"title"_s,
                                               u"extension"_s,        u"fileKind"_s,       u"fileType"_s,
                                               u"slipNumber"_s,       u"contentString"_s,  u"fileSize"_s,
                                               u"comment"_s,          u"note"_s,           u"dateAdded"_s,
                                               u"documentColorTag"_s, u"isLocked"_s,       u"tags"_s,
                                               u"properties"_s,       u"textRecognition"_s};
        QTest::newRow("settings") << u"VelloraPreferences"_s
                                  << QStringList{u"uniqueID"_s,
                                                 u"creationDate"_s,
                                                 u"isFirstStartEverDone"_s,
                                                 u"isSetupDone"_s,
                                                 u"isFirstSaveDone"_s,
                                                 u"autoSaveBOOL"_s,
                                                 u"autoLockDocuments"_s,
                                                 u"autoVoucherNumbering"_s,
                                                 u"voucherNumber"_s,
                                                 u"voucherPrefix"_s,
                                                 u"voucherSuffix"_s,
                                                 u"readFinderTags"_s,
                                                 u"writeFinderTags"_s,
                                                 u"includeSummary"_s,
                                                 u"includeComment"_s,
                                                 u"includeTags"_s,
                                                 u"groupIndex"_s,
                                                 u"documentIndex"_s,
                                                 u"sortOrder"_s,
                                                 u"sortKind"_s,
                                                 u"validationPosssible"_s,
                                                 u"properties"_s,
                                                 u"textRecognitionOff"_s,
                                                 u"recognitionLanguages"_s};
    }

    void fieldsInArchiveOrder()
    {
        QFETCH(QString, className);
        QFETCH(QStringList, keys);
        const std::shared_ptr<VelloraDatabaseObject> object = newObjectOfClass(className);
        // The class name is checked first because a misspelt row name silently becomes a
        // preferences object through the fallback. Without this check the key comparison would run
        // against the wrong class.
        QCOMPARE(object->className(), className);
        QStringList actual;
        // `field.key` is turned into a QString so the collected list can be compared with the
        // row's QStringList.
        for (const FieldSpec &field : object->fields())
            actual.append(field.key.toString());
        QCOMPARE(actual, keys);
    }

    // Each row names a class, a key and the value a fresh object holds. The stored type is part of
    // the expectation: `groupColorTag` must be qint64 7, not int 7, and `fileSize` must be the
    // double 0.0.
    void valuesAtCreation_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("expected");

        QTest::newRow("container title") << u"VelloraContainer"_s << u"containerTitle"_s
                                         << QVariant(localizedString(u"NEW_CONTAINER_TITLE"_s));
        QTest::newRow("container description")
            << u"VelloraContainer"_s << u"containerDescription"_s << QVariant(u""_s);
        QTest::newRow("group title") << u"VelloraGroup"_s << u"groupTitle"_s
                                     << QVariant(localizedString(u"NEW_GROUP_TITLE"_s));
        QTest::newRow("group colour") << u"VelloraGroup"_s << u"groupColorTag"_s << QVariant(qint64(7));
        QTest::newRow("group lock") << u"VelloraGroup"_s << u"isLocked"_s << QVariant(false);
        QTest::newRow("log kind") << u"VelloraLogObject"_s << u"logKind"_s << QVariant(qint64(0));
        QTest::newRow("log text") << u"VelloraLogObject"_s << u"logText"_s << QVariant(u""_s);
        QTest::newRow("record title") << u"VelloraDocument"_s << u"title"_s << QVariant(u""_s);
        QTest::newRow("record size is a real") << u"VelloraDocument"_s << u"fileSize"_s << QVariant(0.0);
        QTest::newRow("record colour")
            << u"VelloraDocument"_s << u"documentColorTag"_s << QVariant(qint64(7));
        QTest::newRow("record tags") << u"VelloraDocument"_s << u"tags"_s << QVariant(QStringList());
        QTest::newRow("autosave on") << u"VelloraPreferences"_s << u"autoSaveBOOL"_s << QVariant(true);
        QTest::newRow("autolock on") << u"VelloraPreferences"_s << u"autoLockDocuments"_s << QVariant(true);
        QTest::newRow("numbering off")
            << u"VelloraPreferences"_s << u"autoVoucherNumbering"_s << QVariant(false);
        QTest::newRow("next number") << u"VelloraPreferences"_s << u"voucherNumber"_s << QVariant(qint64(0));
        QTest::newRow("read tags") << u"VelloraPreferences"_s << u"readFinderTags"_s << QVariant(true);
        QTest::newRow("first save") << u"VelloraPreferences"_s << u"isFirstSaveDone"_s << QVariant(false);
        QTest::newRow("not verifiable yet")
            << u"VelloraPreferences"_s << u"validationPosssible"_s << QVariant(false);
        QTest::newRow("sort kind") << u"VelloraPreferences"_s << u"sortKind"_s << QVariant(qint64(0));
    }

    void valuesAtCreation()
    {
        QFETCH(QString, className);
        QFETCH(QString, key);
        QFETCH(QVariant, expected);
        const QVariant actual = newObjectOfClass(className)->value(key);
        // The meta types are compared before the values, so a value with the right number but the
        // wrong stored type still fails the row.
        QCOMPARE(actual.metaType(), expected.metaType());
        QCOMPARE(actual, expected);
    }

    // Two objects are needed to show that identifiers differ. The identifier must also be
    // non-empty and contain no '/', the creation date must be valid and `properties` must already
    // be set.
    void everyObjectGetsItsOwnIdentifierAndDate()
    {
        const auto first = VelloraGroup::create();
        const auto second = VelloraGroup::create();
        QVERIFY(!first->databaseObjectUniqueID().isEmpty());
        QVERIFY(!first->databaseObjectUniqueID().contains(u'/'));
        QVERIFY(first->databaseObjectUniqueID() != second->databaseObjectUniqueID());
        QVERIFY(first->databaseObjectCreationDate().isValid());
        QVERIFY(!first->value(u"properties").isNull());
    }

    // An object made for restoring starts with every field invalid instead of holding creation
    // values. Any field the archive leaves out therefore stays absent. The loop reports the
    // offending key through QVERIFY2.
    void restoringStartsWithEveryFieldAbsent()
    {
        const auto container = VelloraContainer::createForRestoring();
        for (const FieldSpec &field : container->fields())
            QVERIFY2(!container->value(field.key).isValid(), qPrintable(field.key.toString()));
        // `logs()` is checked on its own because it is read through its typed accessor, not the
        // keyed loop.
        QVERIFY(!container->logs().isValid());
    }

    // An unknown key reads as an invalid QVariant, and writing it returns false. A known key
    // returns true, and the new value then shows through the typed getter.
    void keyedAccessOfUnknownKeys()
    {
        const auto group = VelloraGroup::create();
        QVERIFY(!group->value(u"noSuchField").isValid());
        QVERIFY(!group->setValue(u"noSuchField", 1));
        QVERIFY(group->setValue(u"groupTitle", u"Belege 2026"_s));
        QCOMPARE(group->groupTitle(), u"Belege 2026"_s);
    }

    // `documentCount` follows whatever list was last passed to `setDocuments`, including after it
    // shrinks. Here two records become one once the first is removed from a copy and the copy is
    // set back.
    void documentCountFollowsTheRecords()
    {
        const auto group = VelloraGroup::create();
        QCOMPARE(group->documentCount(), 0);
        group->setDocuments({VelloraDocument::create(), VelloraDocument::create()});
        QCOMPARE(group->documentCount(), 2);
        VelloraDocumentList records = group->documents();
        records.removeFirst();
        group->setDocuments(records);
        QCOMPARE(group->documentCount(), 1);
    }

    // A container answers its own `container()`. Asking it for its group gives nullptr and emits a
    // warning.
    void containerIsItsOwnContainerAndInNoGroup()
    {
        const auto container = VelloraContainer::create();
        QCOMPARE(container->container(), container.get());
        // `ignoreMessage` must be registered before the call that warns. If that exact warning
        // text is not emitted, QTest fails the test.
        QTest::ignoreMessage(QtWarningMsg, "Idiot!");
        QCOMPARE(container->group(), nullptr);
    }

    // A record outside any chain has no document. Once it is linked as controller ← container ←
    // group ← record, both the record and the container reach the same controller. The record's
    // `parentID` is its group's unique identifier.
    void documentFollowsTheParentChain()
    {
        FakeArchiveController controller;
        const auto container = VelloraContainer::create();
        const auto group = VelloraGroup::create();
        const auto record = VelloraDocument::create();
        QCOMPARE(record->document(), nullptr);
        container->setParent(&controller);
        group->setParent(container.get());
        record->setParent(group.get());
        QCOMPARE(record->document(), &controller);
        QCOMPARE(container->document(), &controller);
        QCOMPARE(record->parentID(), group->databaseObjectUniqueID());
    }

    // A record that outlives its group (kept by a search result or a batch after the group was
    // deleted) reaches no freed memory: it belongs to no group and to no archive any more.
    void recordOutlivesItsGroup()
    {
        // The group is locked before it goes away, so the record first reports itself locked
        // through its group.
        FakeArchiveController controller;
        const auto container = VelloraContainer::create();
        container->setParent(&controller);
        auto group = VelloraGroup::create();
        group->setParent(container.get());
        group->setIsLocked(true);
        const auto record = VelloraDocument::create();
        record->setParent(group.get());
        group->setDocuments({record});
        QVERIFY(record->isFileLocked());

        // This releases the only shared_ptr the test holds to the group. From then on the record
        // must report no parent, no document, an empty `parentID` and no inherited lock, while
        // still accepting writes.
        group.reset();
        QCOMPARE(record->parent(), nullptr);
        QCOMPARE(record->document(), nullptr);
        QCOMPARE(record->parentID(), QString());
        QVERIFY(!record->isFileLocked());
        QVERIFY(record->setValue(u"title", u"Danach"_s));
        // Pending events are run before the title is read back, so anything queued by the group's
        // release or by `setValue` has been handled first.
        QCoreApplication::processEvents();
        QCOMPARE(record->title(), u"Danach"_s);

        // Another parent takes it in again.
        const auto other = VelloraGroup::create();
        // The new group is placed under the same container before it adopts the record, so
        // `document()` can walk back up to the controller.
        other->setParent(container.get());
        record->setParent(other.get());
        QCOMPARE(record->document(), &controller);
    }

    // The rows cover all four combinations. A record counts as locked when either its own flag or
    // its group's flag is set.
    void recordLockedThroughItsGroup_data()
    {
        QTest::addColumn<bool>("recordLocked");
        QTest::addColumn<bool>("groupLocked");
        QTest::addColumn<bool>("expected");

        QTest::newRow("neither") << false << false << false;
        QTest::newRow("record only") << true << false << true;
        QTest::newRow("group only") << false << true << true;
        QTest::newRow("both") << true << true << true;
    }

    void recordLockedThroughItsGroup()
    {
        QFETCH(bool, recordLocked);
        QFETCH(bool, groupLocked);
        QFETCH(bool, expected);
        const auto group = VelloraGroup::create();
        const auto record = VelloraDocument::create();
        // The record is only parented to the group, not added through `setDocuments`, so the lock
        // is inherited through the parent link alone.
        record->setParent(group.get());
        record->setIsLocked(recordLocked);
        group->setIsLocked(groupLocked);
        QCOMPARE(record->isFileLocked(), expected);
    }

    // Colour tag values map to dot image names: 0 gives "redDot" and 6 gives "grayDot". The fresh
    // group's tag (qint64 7, per `valuesAtCreation`), 12, -1, an absent value and a text all give
    // "noDot".
    void colourTagsShowAsDots_data()
    {
        QTest::addColumn<QVariant>("tag");
        QTest::addColumn<QString>("image");

        QTest::newRow("red") << QVariant(qint64(0)) << u"redDot"_s;
        QTest::newRow("grey") << QVariant(qint64(6)) << u"grayDot"_s;
        // This row takes its value from a live new group rather than a literal, so it tracks the
        // creation value of `groupColorTag`.
        QTest::newRow("new group's colour") << VelloraGroup::create()->value(u"groupColorTag") << u"noDot"_s;
        QTest::newRow("beyond the colours") << QVariant(qint64(12)) << u"noDot"_s;
        QTest::newRow("negative") << QVariant(qint64(-1)) << u"noDot"_s;
        QTest::newRow("absent") << QVariant() << u"noDot"_s;
        QTest::newRow("a text") << QVariant(u"blue"_s) << u"noDot"_s;
    }

    void colourTagsShowAsDots()
    {
        QFETCH(QVariant, tag);
        QFETCH(QString, image);
        // `transformedValue` is called statically on the raw QVariant, so no object or conversion
        // sits between the tag and the image name.
        QCOMPARE(NumberToImageTransformer::transformedValue(tag), image);
    }

    // `tagsAsString` joins the tags with bare commas and keeps their order. `extensionUppercase`
    // leaves "pages" (five letters) whole. "backup" (six letters) becomes its first three letters
    // plus the localized ellipsis text.
    void tagsAndExtensionTexts()
    {
        const auto record = VelloraDocument::create();
        record->setTags({u"Steuer"_s, u"2026"_s, u"Bank"_s});
        QCOMPARE(record->tagsAsString(), u"Steuer,2026,Bank"_s);
        record->setExtension(u"pages"_s);
        QCOMPARE(record->extensionUppercase(), u"PAGES"_s);
        record->setExtension(u"backup"_s);
        // The expected text is built and then uppercased as a whole, so the localized ellipsis is
        // compared in upper case too.
        QCOMPARE(record->extensionUppercase(),
                 (u"BAC"_s + localizedString(u"PRINTOUT_LOCALIZED_ELLIPSES"_s)).toUpper());
    }
};

// `QTEST_GUILESS_MAIN` creates the QCoreApplication that `processEvents` needs. The moc include is
// required because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestDatabaseObjects)
#include "tst_databaseobjects.moc"
