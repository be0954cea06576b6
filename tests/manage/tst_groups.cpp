/*
 * Tests creating, editing and deleting groups through MainView with a fake UI that records sheets,
 * alerts and beeps. The Groups fixture turns automatic locking off. It can archive records into
 * its group and save them, so the package holds their files and the document starts clean. New
 * groups open an add sheet that Close keeps and Cancel undoes. Deletion is refused while the group
 * or one of its records is locked and otherwise asks first. When it goes ahead, it logs every
 * record and queues it for removal, and the stored files leave only at the next save.
 */
#include "fakemainviewui.h"
#include "importfixture.h"

#include "localize/localizedstring.h"
#include "manage/mainview.h"
#include "manage/recordbuilder.h"
#include "model/velloradocument.h"
#include "model/velloralogobject.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// ui must stay declared before mainView, which is built from it.
struct Groups : ImportFixture
{
    FakeMainViewUi ui;
    MainView mainView{document, ui};

    Groups()
    {
        ui.group = group;
        // Off by default so that archived records stay unlocked; tests that need locks set them
        // themselves.
        settings().setAutoLockDocuments(false);
    }

    // Records archived into the fixture's group, then saved, so that their folders are on disk.
    VelloraDocumentList archive(int count)
    {
        // Records are made by velloraForURL from numbered files, then setDocuments replaces the
        // group's list with them. The save that follows writes their files into the package and
        // keeps its result in saved.
        VelloraDocumentList records;
        for (int i = 0; i < count; ++i)
            records.append(
                velloraForURL(document, file(u"beleg-%1.txt"_s.arg(i), QByteArray::number(i)), group));
        group->setDocuments(records);
        QString error;
        saved = document.saveToURL(document.packagePath(), &error);
        return records;
    }

    // A record's stored file sits under Files/ in the package, named by its uniqueID.
    bool storedOnDisk(const VelloraDocument &record) const
    {
        return QFileInfo::exists(document.packagePath() + u"/Files/"_s + record.uniqueID());
    }
};

} // namespace

class TestGroups : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newGroupOpensItsSheet_data()
    {
        QTest::addColumn<bool>("autoLock");
        QTest::newRow("unlocked") << false;
        QTest::newRow("locked by the archive setting") << true;
    }

    void newGroupOpensItsSheet()
    {
        QFETCH(bool, autoLock);
        Groups groups;
        // With automatic locking on, the new group starts locked.
        groups.settings().setAutoLockDocuments(autoLock);
        groups.mainView.addGroup();
        const VelloraGroupList all = groups.document.allGroups();
        QCOMPARE(all.size(), 2);
        const std::shared_ptr<VelloraGroup> added = all.constLast();
        QCOMPARE(added->groupTitle(), localizedString(u"NEW_GROUP_TITLE"_s));
        // New groups get the localized default title and colour tag 7, and hang under the
        // container.
        QCOMPARE(added->groupColorTag(), 7);
        QCOMPARE(added->isLocked(), autoLock);
        QCOMPARE(added->parent(), groups.document.container().get());
        QCOMPARE(groups.ui.group, added);
        QCOMPARE(groups.ui.sheetGroup, added);
        QVERIFY(groups.ui.sheetOffersCancel);
        // Opening the sheet alone marks the document dirty.
        QVERIFY(groups.document.isDirty());
    }

    void groupSheetEnds_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("Close keeps the group") << false;
        QTest::newRow("Cancel removes it") << true;
    }

    void groupSheetEnds()
    {
        QFETCH(bool, cancel);
        Groups groups;
        groups.mainView.addGroup();
        // The title is set on the group itself, so Close keeps it while Cancel drops the group
        // along with it.
        groups.ui.sheetGroup->setValue(u"groupTitle", u"Reisekosten"_s);
        if (cancel)
            groups.mainView.cancelAddGroupSheet();
        else
            groups.mainView.closeAddGroupSheet();
        // endedSheets records the value each ending passed: 0 for Cancel, 1 for Close.
        QCOMPARE(groups.ui.endedSheets, QList<int>{cancel ? 0 : 1});
        QCOMPARE(groups.document.allGroups().size(), cancel ? 1 : 2);
        QCOMPARE(groups.document.allGroups().constFirst(), groups.group);
        if (!cancel)
            QCOMPARE(groups.document.allGroups().constLast()->groupTitle(), u"Reisekosten"_s);
    }

    void editNeedsASelectedGroup()
    {
        Groups groups;
        // Without a current group, editGroup only beeps and opens no sheet.
        groups.ui.group.reset();
        groups.mainView.editGroup();
        QCOMPARE(groups.ui.beeps, 1);
        QVERIFY(!groups.ui.sheetGroup);

        groups.ui.group = groups.group;
        groups.mainView.editGroup();
        QCOMPARE(groups.ui.sheetGroup, groups.group);
        // Editing an existing group offers no Cancel, yet still dirties the document.
        QVERIFY(!groups.ui.sheetOffersCancel);
        QVERIFY(groups.document.isDirty());
    }

    void lockedGroupsAreNotDeleted_data()
    {
        QTest::addColumn<bool>("groupLocked");
        QTest::addColumn<int>("lockedRecord");
        // -1 locks no record; 2 locks the last of the three.
        QTest::newRow("the group is locked") << true << -1;
        QTest::newRow("its last record is locked") << false << 2;
    }

    void lockedGroupsAreNotDeleted()
    {
        QFETCH(bool, groupLocked);
        QFETCH(int, lockedRecord);
        Groups groups;
        const VelloraDocumentList records = groups.archive(3);
        groups.group->setIsLocked(groupLocked);
        if (lockedRecord >= 0)
            records.at(lockedRecord)->setIsLocked(true);
        groups.mainView.deleteGroup();

        QCOMPARE(groups.ui.alerts.size(), 1);
        QCOMPARE(groups.ui.alerts.constFirst().style, AlertRequest::Style::Critical);
        QCOMPARE(groups.ui.alerts.constFirst().title, localizedString(u"ERROR!"_s));
        QCOMPARE(groups.ui.alerts.constFirst().text, localizedString(u"DELETE_GROUP_IMPOSSIBLE_ALERT"_s));
        QCOMPARE(groups.document.allGroups(), VelloraGroupList{groups.group});
        QCOMPARE(groups.group->documents(), records);
        // A refused deletion touches nothing: the saved document stays clean, with no queued
        // identifiers and no log entries.
        QVERIFY(groups.document.deleteIDSArray().isEmpty());
        QVERIFY(groups.document.container()->logEntries().isEmpty());
        QVERIFY(!groups.document.isDirty());
    }

    void cancelledDeletionChangesNothing()
    {
        Groups groups;
        const VelloraDocumentList records = groups.archive(2);
        // The second button is Cancel, as the alert's button list confirms.
        groups.ui.alertAnswer = AlertSecondButtonReturn;
        groups.mainView.deleteGroup();
        QCOMPARE(groups.ui.alerts.size(), 1);
        QCOMPARE(groups.ui.alerts.constFirst().buttons,
                 (QStringList{localizedString(u"OK"_s), localizedString(u"Cancel"_s)}));
        QCOMPARE(groups.document.allGroups(), VelloraGroupList{groups.group});
        QCOMPARE(groups.group->documents(), records);
        QVERIFY(groups.document.deleteIDSArray().isEmpty());
        QVERIFY(groups.document.container()->logEntries().isEmpty());
        QVERIFY(!groups.document.isDirty());
    }

    void deletionLogsEveryRecordInOrder()
    {
        Groups groups;
        const VelloraDocumentList records = groups.archive(3);
        // A locked middle record blocks the first attempt and leaves the group in place.
        records.at(1)->setIsLocked(true);
        groups.mainView.deleteGroup();
        QCOMPARE(groups.document.allGroups().size(), 1);

        records.at(1)->setIsLocked(false);
        // Unlocked again, deletion asks with a warning and removes the group. It logs each record
        // with kind 1 in the group's order and queues the same identifiers.
        groups.mainView.deleteGroup();
        QCOMPARE(groups.ui.alerts.constLast().style, AlertRequest::Style::Warning);
        QCOMPARE(groups.ui.alerts.constLast().title, localizedString(u"Delete Group"_s));
        QVERIFY(groups.document.allGroups().isEmpty());
        QVERIFY(groups.document.isDirty());
        const VelloraLogObjectList entries = groups.document.container()->logEntries();
        QCOMPARE(entries.size(), 3);
        QStringList identifiers;
        for (int i = 0; i < 3; ++i) {
            identifiers.append(records.at(i)->uniqueID());
            QCOMPARE(entries.at(i)->logKind(), 1);
            QCOMPARE(entries.at(i)->objectUniqueID(), records.at(i)->uniqueID());
        }
        QCOMPARE(groups.document.deleteIDSArray(), identifiers);

        // The stored files leave the package with the next save.
        QVERIFY(groups.storedOnDisk(*records.at(0)));
        QString error;
        QVERIFY2(groups.document.saveToURL(groups.document.packagePath(), &error), qPrintable(error));
        for (const auto &record : records)
            QVERIFY(!groups.storedOnDisk(*record));
    }
};

QTEST_MAIN(TestGroups)
#include "tst_groups.moc"
