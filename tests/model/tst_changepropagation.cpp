/*
 * Checks how a change set by key travels from a record up through its group and container to the
 * archive controller. Each level forwards the change in a posted event, so it reaches
 * FakeArchiveController after three turns of the event loop. Changes made in one turn arrive only
 * once, and setters called directly report nothing. Log entries, settings, destroyed objects and
 * worker threads are checked as well.
 */
#include "fakearchivecontroller.h"

#include "model/velloracontainer.h"
#include "model/velloradocument.h"
#include "model/velloragroup.h"
#include "model/velloralogobject.h"

#include <QCoreApplication>
#include <QTest>

#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Runs exactly one batch of the events posted so far.
void nextTurn()
{
    QCoreApplication::sendPostedEvents();
}

// A record in a group in a container under a controller, linked the way the archive links them.
struct Tree
{
    FakeArchiveController controller;
    std::shared_ptr<VelloraContainer> container = VelloraContainer::create();
    std::shared_ptr<VelloraGroup> group = VelloraGroup::create();
    std::shared_ptr<VelloraDocument> record = VelloraDocument::create();

    Tree()
    {
        // Parent links point upward for propagation, while setGroups and setDocuments give the
        // lists the archive holds; the tree needs both kinds of link.
        container->setParent(&controller);
        group->setParent(container.get());
        record->setParent(group.get());
        container->setGroups({group});
        group->setDocuments({record});
    }
};

} // namespace

class TestChangePropagation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void changeTravelsOneLevelPerTurn()
    {
        Tree tree;
        // setValue returns true for a known key, and the change has not yet left the record.
        QVERIFY(tree.record->setValue(u"title", u"Rechnung"_s));
        QCOMPARE(tree.controller.changes, 0);
        nextTurn(); // the group
        QCOMPARE(tree.controller.changes, 0);
        nextTurn(); // the container
        QCOMPARE(tree.controller.changes, 0);
        nextTurn(); // the controller
        QCOMPARE(tree.controller.changes, 1);
        // Once the controller has been reached, further turns add no changes.
        nextTurn();
        QCOMPARE(tree.controller.changes, 1);
    }

    void changesWithinOneTurnArriveOnce()
    {
        Tree tree;
        tree.record->setValue(u"title", u"A"_s);
        tree.record->setValue(u"comment", u"B"_s);
        tree.group->setValue(u"groupTitle", u"C"_s);
        // Two record fields and a group field set in the same turn still reach the controller as
        // one change, and the wait shows no late second one.
        QTRY_COMPARE(tree.controller.changes, 1);
        QTest::qWait(20);
        QCOMPARE(tree.controller.changes, 1);
    }

    void plainSettersDoNotPropagate()
    {
        Tree tree;
        // Typed setters change the value without announcing it, so nothing reaches the controller.
        tree.record->setTitle(u"Quittung"_s);
        tree.group->setIsLocked(true);
        QTest::qWait(20);
        QCOMPARE(tree.controller.changes, 0);
    }

    void logEntriesHaveNoParent()
    {
        Tree tree;
        const auto entry = VelloraLogObject::create();
        // setLogs does not make the entry a child of the container, so its changes have nowhere to
        // go.
        tree.container->setLogs({entry});
        QVERIFY(entry->setValue(u"logText", u"changed"_s));
        QTest::qWait(20);
        QCOMPARE(tree.controller.changes, 0);
        QCOMPARE(entry->parent(), nullptr);
    }

    void settingsChangeByKeyMarksTheArchive()
    {
        FakeArchiveController controller;
        controller.settings->setParent(&controller);
        // The typed setter stays silent; only the setValue call below reports.
        controller.settings->setAutoVoucherNumbering(true);
        QTest::qWait(20);
        QCOMPARE(controller.changes, 0);
        controller.settings->setValue(u"autoVoucherNumbering", false);
        QCOMPARE(controller.changes, 0);
        // The settings sit directly under the controller, so one turn is enough.
        nextTurn();
        QCOMPARE(controller.changes, 1);
    }

    void aPendingChangeOfADestroyedObjectIsDropped()
    {
        FakeArchiveController controller;
        {
            auto container = VelloraContainer::create();
            auto group = VelloraGroup::create();
            container->setParent(&controller);
            group->setParent(container.get());
            // The container is destroyed at the end of the block while its notification is still
            // posted, and the controller never hears of it.
            group->setValue(u"groupTitle", u"weg"_s); // the container now waits for its turn
        }
        QTest::qWait(20);
        QCOMPARE(controller.changes, 0);
    }

    void changesFromAnotherThreadArriveOnTheMainThread()
    {
        Tree tree;
        // setValue runs on a worker thread, and the value can be read as soon as the thread has
        // joined. The change count only rises later, on the main thread's event loop.
        std::thread worker([&tree] { tree.record->setValue(u"note", u"from a worker"_s); });
        worker.join();
        QTRY_COMPARE(tree.controller.changes, 1);
        QCOMPARE(tree.record->note(), u"from a worker"_s);
    }
};

QTEST_GUILESS_MAIN(TestChangePropagation)
#include "tst_changepropagation.moc"
