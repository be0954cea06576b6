#include "fakemainviewui.h"
#include "importfixture.h"

#include "manage/listmoves.h"
#include "manage/mainview.h"
#include "model/velloradocument.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using Indexes = QList<qsizetype>;

struct Moves : ImportFixture
{
    FakeMainViewUi ui;
    MainView mainView{document, ui};
    std::shared_ptr<VelloraGroup> other = VelloraGroup::create();

    Moves()
    {
        ui.group = group;
        other->setParent(document.container().get());
        document.container()->setGroups({group, other});
        QString error;
        saved = document.saveToURL(document.packagePath(), &error);
    }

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
        QTest::newRow("indexes unsorted, repeated")
            << Indexes{3, 1, 1} << qsizetype(0) << u"24135"_s << Indexes{0, 1};
        QTest::newRow("onto its own row") << Indexes{2} << qsizetype(2) << u"12345"_s << Indexes{2};
        QTest::newRow("just below itself") << Indexes{2} << qsizetype(3) << u"12345"_s << Indexes{2};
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
        QCOMPARE(moveObjectsInArrangedObjectsFromIndexes(rows, from, to), block);
        QCOMPARE(QString(rows.constData(), rows.size()), order);
    }

    void reorderedGroupsAreTheContainersOrder()
    {
        Moves moves;
        moves.group->setGroupTitle(u"A"_s);
        moves.other->setGroupTitle(u"B"_s);
        auto third = VelloraGroup::create();
        third->setGroupTitle(u"C"_s);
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
        QVERIFY(moves.document.container()->logEntries().isEmpty());
        QVERIFY(moves.document.isDirty());
    }

    void recordDroppedOnItsOwnGroupStays()
    {
        Moves moves;
        const auto first = moves.recordIn(moves.group, u"eins"_s);
        const auto second = moves.recordIn(moves.group, u"zwei"_s);
        QSignalSpy counts(&moves.mainView, &MainView::documentCountChanged);
        QVERIFY(!moves.mainView.moveDocumentToGroup(first, moves.group));
        QCOMPARE(moves.group->documents(), (VelloraDocumentList{first, second}));
        QCOMPARE(first->parent(), moves.group.get());
        QCOMPARE(counts.size(), 0);
        QVERIFY(!moves.document.isDirty());
    }
};

QTEST_MAIN(TestListMoves)
#include "tst_listmoves.moc"
