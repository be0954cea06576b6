/*
 * Tests how list rows and groups are reordered and how records change groups, through the free
 * function moveObjectsInArrangedObjectsFromIndexes and a MainView bound to a document and a
 * FakeMainViewUi. Each test builds a Moves fixture, which puts two groups in the container and
 * saves the package first, so any later dirty flag comes from the action under test. Checks read
 * the container's group order, each group's documents, the fake UI's selected group, record and
 * beep counter, the documentCountChanged signal and the document's dirty state. Drops on the
 * groups list are built as drag payloads or file URLs and passed to acceptGroupsDrop.
 */
#include "fakemainviewui.h"
#include "importfixture.h"

#include "manage/dragpayload.h"
#include "manage/listmoves.h"
#include "manage/mainview.h"
#include "model/velloradocument.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using Indexes = QList<qsizetype>;

// Fixture with a second group beside the imported one. Members are built in declaration order, so
// the base's document and ui already exist when mainView is constructed from them.
struct Moves : ImportFixture
{
    FakeMainViewUi ui;
    MainView mainView{document, ui};
    std::shared_ptr<VelloraGroup> other = VelloraGroup::create();

    Moves()
    {
        ui.group = group;
        // The second group is parented to the container and listed after the fixture's group,
        // making them groups 0 and 1.
        other->setParent(document.container().get());
        document.container()->setGroups({group, other});
        // Saving right away gives each test a document with no unsaved changes; saved records
        // whether it worked and the error text is dropped.
        QString error;
        saved = document.saveToURL(document.packagePath(), &error);
    }

    // Creates a titled record under holder and appends it to holder's list, so it always lands at
    // the end of that group's documents. The list is rebuilt and set whole rather than changed in
    // place.
    std::shared_ptr<VelloraDocument> recordIn(const std::shared_ptr<VelloraGroup> &holder,
                                              const QString &title)
    {
        auto record = VelloraDocument::create();
        record->setTitle(title);
        record->setParent(holder.get());
        holder->setDocuments(holder->documents() << record);
        return record;
    }
};

// Group titles in list order, so group order can be compared as strings.
QStringList titles(const VelloraGroupList &groups)
{
    QStringList list;
    for (const auto &group : groups)
        list.append(group->groupTitle());
    return list;
}

} // namespace

class TestListMoves : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row moves the rows at from to the drop slot to in the list 12345, then expects the new
    // order and the indexes the moved rows hold afterward. The slot counts positions before
    // removal: moving {0} to 4 takes out 1, leaving 2345, and inserts it before 5 at index 3,
    // giving 23415. With {0,4} to 2, only index 0 lies above the slot, so the pair lands at 1 and
    // 2: 21534.
    void rowsMoveAsOneBlock_data()
    {
        QTest::addColumn<Indexes>("from");
        QTest::addColumn<qsizetype>("to");
        QTest::addColumn<QString>("order");
        QTest::addColumn<Indexes>("block");

        QTest::newRow("third above the first") << Indexes{2} << qsizetype(0) << u"31245"_s << Indexes{0};
        QTest::newRow("first below the fourth") << Indexes{0} << qsizetype(4) << u"23415"_s << Indexes{3};
        QTest::newRow("second to the end") << Indexes{1} << qsizetype(5) << u"13452"_s << Indexes{4};
        QTest::newRow("two rows across") << Indexes{0, 2} << qsizetype(4) << u"24135"_s << Indexes{2, 3};
        QTest::newRow("rows on both sides") << Indexes{0, 4} << qsizetype(2) << u"21534"_s << Indexes{1, 2};
        // The expected result treats {3,1,1} as rows 1 and 3 once each, moving 2 and 4 in list
        // order to the top.
        QTest::newRow("indexes unsorted, repeated")
            << Indexes{3, 1, 1} << qsizetype(0) << u"24135"_s << Indexes{0, 1};
        QTest::newRow("onto its own row") << Indexes{2} << qsizetype(2) << u"12345"_s << Indexes{2};
        QTest::newRow("just below itself") << Indexes{2} << qsizetype(3) << u"12345"_s << Indexes{2};
        // A slot past the end acts as the end; indexes outside 0..4 are ignored, leaving the list
        // unchanged and the returned block empty.
        QTest::newRow("drop row past the end") << Indexes{0} << qsizetype(99) << u"23451"_s << Indexes{4};
        QTest::newRow("index outside the list") << Indexes{7, -1} << qsizetype(0) << u"12345"_s << Indexes{};
    }

    void rowsMoveAsOneBlock()
    {
        QFETCH(Indexes, from);
        QFETCH(qsizetype, to);
        QFETCH(QString, order);
        QFETCH(Indexes, block);
        QList<QChar> rows{u'1', u'2', u'3', u'4', u'5'};
        // The function reorders rows in place and returns the new indexes of the moved block.
        QCOMPARE(moveObjectsInArrangedObjectsFromIndexes(rows, from, to), block);
        QCOMPARE(QString(rows.constData(), rows.size()), order);
    }

    // Moving the third group to the top must reorder the container itself, select the moved group
    // and mark the document dirty.
    void reorderedGroupsAreTheContainersOrder()
    {
        Moves moves;
        moves.group->setGroupTitle(u"A"_s);
        moves.other->setGroupTitle(u"B"_s);
        auto third = VelloraGroup::create();
        third->setGroupTitle(u"C"_s);
        // allGroups is extended with C and set back whole, so the move crosses two rows.
        moves.document.container()->setGroups(moves.document.allGroups() << third);

        QCOMPARE(moves.mainView.moveGroupsFromIndexes({2}, 0), Indexes{0});
        QCOMPARE(titles(moves.document.allGroups()), (QStringList{u"C"_s, u"A"_s, u"B"_s}));
        QCOMPARE(moves.ui.group, third);
        QVERIFY(moves.document.isDirty());
    }

    void recordMovesToAnotherGroup_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::newRow("unlocked") << false;
        QTest::newRow("record and groups locked") << true;
    }

    // Locks on the record and both groups do not block a move between groups. Either way the
    // record goes to the end of the target's list, its parent follows, the UI switches to the
    // target group with the record selected, and documentCountChanged fires twice.
    void recordMovesToAnotherGroup()
    {
        QFETCH(bool, locked);
        Moves moves;
        const auto staying = moves.recordIn(moves.group, u"bleibt"_s);
        const auto moving = moves.recordIn(moves.group, u"wandert"_s);
        const auto there = moves.recordIn(moves.other, u"schon da"_s);
        moving->setIsLocked(locked);
        moves.group->setIsLocked(locked);
        moves.other->setIsLocked(locked);
        QSignalSpy counts(&moves.mainView, &MainView::documentCountChanged);

        QVERIFY(moves.mainView.moveDocumentToGroup(moving, moves.other));
        QCOMPARE(moves.group->documents(), VelloraDocumentList{staying});
        QCOMPARE(moves.other->documents(), (VelloraDocumentList{there, moving}));
        QCOMPARE(moving->parent(), moves.other.get());
        QCOMPARE(moves.ui.group, moves.other);
        QCOMPARE(moves.ui.selected, moving);
        QCOMPARE(counts.size(), 2);
        // Moving a record writes no log entry.
        QVERIFY(moves.document.container()->logEntries().isEmpty());
        QVERIFY(moves.document.isDirty());
    }

    void recordDroppedOnItsOwnGroupStays()
    {
        Moves moves;
        const auto first = moves.recordIn(moves.group, u"eins"_s);
        const auto second = moves.recordIn(moves.group, u"zwei"_s);
        QSignalSpy counts(&moves.mainView, &MainView::documentCountChanged);
        // Dropping a record on its own group returns false and leaves order, parent, signals and
        // the saved state untouched.
        QVERIFY(!moves.mainView.moveDocumentToGroup(first, moves.group));
        QCOMPARE(moves.group->documents(), (VelloraDocumentList{first, second}));
        QCOMPARE(first->parent(), moves.group.get());
        QCOMPARE(counts.size(), 0);
        QVERIFY(!moves.document.isDirty());
    }

    // Each drag kind is named by a string the test turns into a payload; taken is
    // acceptGroupsDrop's expected answer. Copying groups with Ctrl, plain files, the archive
    // package and any folder inside it are refused, while a folder elsewhere is taken.
    void dropsOnTheGroupsList_data()
    {
        QTest::addColumn<QString>("drag");
        QTest::addColumn<bool>("taken");
        QTest::newRow("record onto another group") << u"record to B"_s << true;
        QTest::newRow("record onto its own group") << u"record to A"_s << false;
        QTest::newRow("groups reordered") << u"groups"_s << true;
        QTest::newRow("groups copied") << u"groups with Ctrl"_s << false;
        QTest::newRow("a folder") << u"folder"_s << true;
        QTest::newRow("a file") << u"file"_s << false;
        QTest::newRow("the archive package") << u"package"_s << false;
        QTest::newRow("a folder inside the package") << u"package folder"_s << false;
    }

    void dropsOnTheGroupsList()
    {
        QFETCH(QString, drag);
        QFETCH(bool, taken);
        qputenv("VELLORA_TIME_SCALE", "0.001");
        Moves moves;
        QVERIFY(moves.saved);
        moves.group->setGroupTitle(u"A"_s);
        moves.other->setGroupTitle(u"B"_s);
        const auto record = moves.recordIn(moves.group, u"eins"_s);
        moves.ui.selected = record;
        // A real folder outside the package, whose name is checked once it has become a group.
        const QString folder = moves.dir.filePath(u"Belege"_s);
        QVERIFY(QDir().mkpath(folder));

        std::unique_ptr<QMimeData> data;
        qsizetype row = 0;
        bool copy = false;
        if (drag.startsWith(u"record")) {
            // A record drag carries row 0 and the record's id; the drop row picks the target
            // group, 1 for B and 0 for A.
            data = documentsDragData({0}, {record->uniqueID()}, {});
            row = drag.endsWith(u'B') ? 1 : 0;
        } else if (drag.startsWith(u"groups")) {
            // A groups drag carries row 1, group B, dropped at row 0, so a plain move gives B A;
            // copy marks the Ctrl variant.
            data = groupsDragData({1});
            copy = drag.endsWith(u"Ctrl");
        } else {
            data = std::make_unique<QMimeData>();
            // Other drags carry one file URL: the prepared folder, a new file, the package path,
            // or the package's Files folder.
            const QString path = drag == u"folder"    ? folder
                                 : drag == u"file"    ? moves.file(u"a.txt"_s, "a")
                                 : drag == u"package" ? moves.document.packagePath()
                                                      : moves.document.packagePath() + u"/Files"_s;
            data->setUrls({QUrl::fromLocalFile(path)});
        }

        QCOMPARE(moves.mainView.acceptGroupsDrop(groupsDrop(*data, copy, row)), taken);

        // Only the record drop onto B moves the record; every other case leaves it in A.
        if (drag == u"record to B")
            QCOMPARE(moves.other->documents(), VelloraDocumentList{record});
        else
            QCOMPARE(moves.group->documents(), VelloraDocumentList{record});
        QCOMPARE(titles(moves.document.allGroups()),
                 drag == u"groups" ? (QStringList{u"B"_s, u"A"_s}) : (QStringList{u"A"_s, u"B"_s}));
        // A folder becomes a group a moment later.
        QTest::qWait(50);
        // Only a folder drop adds a group, appended last and titled with the folder's name.
        QCOMPARE(moves.document.allGroups().size(), drag == u"folder" ? 3 : 2);
        if (drag == u"folder")
            QCOMPARE(moves.document.allGroups().constLast()->groupTitle(), u"Belege"_s);
    }

    // Index 0 is the record's own group, 2 lies past the two groups and -1 is negative; each
    // leaves the record in place and beeps once.
    void moveToGroupFromTheMenu_data()
    {
        QTest::addColumn<qsizetype>("groupIndex");
        QTest::addColumn<bool>("moved");
        QTest::newRow("to the second group") << qsizetype(1) << true;
        QTest::newRow("to its own group") << qsizetype(0) << false;
        QTest::newRow("to no group") << qsizetype(2) << false;
        QTest::newRow("to a negative index") << qsizetype(-1) << false;
    }

    void moveToGroupFromTheMenu()
    {
        QFETCH(qsizetype, groupIndex);
        QFETCH(bool, moved);
        Moves moves;
        const auto record = moves.recordIn(moves.group, u"eins"_s);
        moves.ui.selected = record;

        moves.mainView.moveSelectedDocumentToGroup(groupIndex);

        QCOMPARE(moves.other->documents().contains(record), moved);
        QCOMPARE(moves.group->documents().contains(record), !moved);
        QCOMPARE(moves.ui.beeps, moved ? 0 : 1);
    }

    void moveGroupUpOrDown_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QString>("order");
        QTest::addColumn<int>("beeps");
        // Moving swaps the selected group with its neighbour: B up from the middle gives BAC. The
        // first group cannot go up nor the last down, which beeps and keeps ABC.
        QTest::newRow("middle up") << 1 << true << u"BAC"_s << 0;
        QTest::newRow("middle down") << 1 << false << u"ACB"_s << 0;
        QTest::newRow("first down") << 0 << false << u"BAC"_s << 0;
        QTest::newRow("first up") << 0 << true << u"ABC"_s << 1;
        QTest::newRow("last down") << 2 << false << u"ABC"_s << 1;
        QTest::newRow("none selected") << -1 << true << u"ABC"_s << 1;
    }

    void moveGroupUpOrDown()
    {
        QFETCH(int, selected);
        QFETCH(bool, up);
        QFETCH(QString, order);
        QFETCH(int, beeps);
        Moves moves;
        moves.group->setGroupTitle(u"A"_s);
        moves.other->setGroupTitle(u"B"_s);
        auto third = VelloraGroup::create();
        third->setGroupTitle(u"C"_s);
        moves.document.container()->setGroups(moves.document.allGroups() << third);
        const VelloraGroupList groups = moves.document.allGroups();
        // value(-1) yields an empty pointer, so the none-selected row has no group chosen and the
        // move only beeps.
        moves.ui.group = groups.value(selected);
        const auto chosen = moves.ui.group;

        if (up)
            moves.mainView.moveSelectedGroupUp();
        else
            moves.mainView.moveSelectedGroupDown();

        QCOMPARE(titles(moves.document.allGroups()).join(QString()), order);
        QCOMPARE(moves.ui.beeps, beeps);
        // The selection follows the moved group, not its old row.
        QCOMPARE(moves.ui.group, chosen);
    }
};

QTEST_MAIN(TestListMoves)
#include "tst_listmoves.moc"
