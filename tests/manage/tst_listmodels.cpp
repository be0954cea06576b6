/*
 * Tests the two item models behind the main window: GroupsModel lists the container's groups and
 * DocumentsModel lists the records of the group set on it. The tests check the values a cell
 * yields for each role, the headings, and the sort order chosen in the settings. They also check
 * the signals sent when the underlying lists change, with QAbstractItemModelTester checking each
 * model's consistency along the way. rearrange compares the new list with the shown one and is
 * expected to send the smallest fitting inserts, removals or layout change, falling back to a
 * reset. Some changes made through MainView reach the models without a rearrange.
 */
#include "fakemainviewui.h"
#include "importfixture.h"

#include "localize/localizedstring.h"
#include "localize/relocalization.h"
#include "manage/documentsmodel.h"
#include "manage/groupsmodel.h"
#include "manage/mainview.h"
#include "manage/tableroles.h"
#include "model/velloradocument.h"

#include <QAbstractItemModelTester>
#include <QColor>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using Rows = QList<int>;

// ui must stay declared before mainView, which is built from it.
struct Lists : ImportFixture
{
    FakeMainViewUi ui;
    MainView mainView{document, ui};

    Lists() { ui.group = group; }

    // Makes a record with the given title, points it at holder and appends it to holder's list by
    // passing setDocuments the extended copy.
    std::shared_ptr<VelloraDocument> recordIn(const std::shared_ptr<VelloraGroup> &holder,
                                              const QString &title)
    {
        auto record = VelloraDocument::create();
        record->setTitle(title);
        record->setParent(holder.get());
        holder->setDocuments(holder->documents() << record);
        return record;
    }

    // The group gets the container as parent but is not added to its groups; callers pass it to
    // setGroups themselves.
    std::shared_ptr<VelloraGroup> newGroup(const QString &title)
    {
        auto made = VelloraGroup::create();
        made->setGroupTitle(title);
        made->setParent(document.container().get());
        return made;
    }
};

// The signals a rearrangement sends.
struct Notifications
{
    // Spies on five change signals of one model and counts each from construction on, so it must
    // be built after any setup whose signals should not count.
    explicit Notifications(QAbstractItemModel *model)
        : inserted(model, &QAbstractItemModel::rowsInserted)
        , removed(model, &QAbstractItemModel::rowsRemoved)
        , layouts(model, &QAbstractItemModel::layoutChanged)
        , resets(model, &QAbstractItemModel::modelReset)
        , changed(model, &QAbstractItemModel::dataChanged)
    {}
    QSignalSpy inserted;
    QSignalSpy removed;
    QSignalSpy layouts;
    QSignalSpy resets;
    QSignalSpy changed;
};

// Reads the title column of every row in the model's current order.
QStringList titlesOf(const DocumentsModel &model)
{
    QStringList titles;
    for (int row = 0; row < model.rowCount(); ++row)
        titles.append(model.data(model.index(row, DocumentsModel::TitleColumn)).toString());
    return titles;
}

} // namespace

class TestListModels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One fixture group titled Belege with description Quartal, colour tag 3, locked and holding
    // two records; each row names a cell and a role.
    void groupsShowTheirValues_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("role");
        QTest::addColumn<QVariant>("expected");

        QTest::newRow("title") << int(GroupsModel::TitleColumn) << int(Qt::DisplayRole)
                               << QVariant(u"Belege"_s);
        QTest::newRow("description as tip")
            << int(GroupsModel::TitleColumn) << int(Qt::ToolTipRole) << QVariant(u"Quartal"_s);
        // The count shows as text but sorts through SortRole as a qint64, so 10 would sort after
        // 9.
        QTest::newRow("count") << int(GroupsModel::CountColumn) << int(Qt::DisplayRole) << QVariant(u"2"_s);
        QTest::newRow("count sorts as a number")
            << int(GroupsModel::CountColumn) << int(SortRole) << QVariant::fromValue(qint64(2));
        // Tag 3 maps to a limegreen dot, the accessible name Green and the image name greenDot.
        QTest::newRow("colour dot") << int(GroupsModel::ColorColumn) << int(Qt::DecorationRole)
                                    << QVariant(QColor(u"limegreen"_s));
        QTest::newRow("colour named") << int(GroupsModel::ColorColumn) << int(Qt::AccessibleTextRole)
                                      << QVariant(localizedString(u"Green"_s));
        QTest::newRow("colour tag") << int(GroupsModel::ColorColumn) << int(ColorTagRole)
                                    << QVariant::fromValue(qint64(3));
        QTest::newRow("dot image") << int(GroupsModel::TitleColumn) << int(ColorDotImageRole)
                                   << QVariant(u"greenDot"_s);
        QTest::newRow("lock named") << int(GroupsModel::LockColumn) << int(Qt::AccessibleTextRole)
                                    << QVariant(localizedString(u"Locked"_s));
        QTest::newRow("locked") << int(GroupsModel::LockColumn) << int(LockedRole) << QVariant(true);
    }

    void groupsShowTheirValues()
    {
        QFETCH(int, column);
        QFETCH(int, role);
        QFETCH(QVariant, expected);
        Lists lists;
        lists.group->setGroupTitle(u"Belege"_s);
        lists.group->setGroupDescription(u"Quartal"_s);
        lists.group->setGroupColorTag(3);
        lists.group->setIsLocked(true);
        lists.recordIn(lists.group, u"eins"_s);
        lists.recordIn(lists.group, u"zwei"_s);
        GroupsModel model(lists.document, lists.mainView);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

        // One row for the fixture's single group.
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.data(model.index(0, column), role), expected);
    }

    void colourTagsWithoutColour_data()
    {
        // tag is stored raw in the record's colour field, so rows can hold values outside the
        // colours or no value at all.
        QTest::addColumn<QVariant>("tag");
        QTest::addColumn<bool>("coloured");
        QTest::addColumn<QString>("name");
        // 0 and 6 are coloured; 7, -1 and an absent value give an invalid colour and the name No
        // colour.
        QTest::newRow("red") << QVariant::fromValue(qint64(0)) << true << u"Red"_s;
        QTest::newRow("grey") << QVariant::fromValue(qint64(6)) << true << u"Grey"_s;
        QTest::newRow("seven") << QVariant::fromValue(qint64(7)) << false << u"No colour"_s;
        QTest::newRow("negative") << QVariant::fromValue(qint64(-1)) << false << u"No colour"_s;
        // An absent tag is no colour, not red.
        QTest::newRow("absent") << QVariant() << false << u"No colour"_s;
    }

    void colourTagsWithoutColour()
    {
        QFETCH(QVariant, tag);
        QFETCH(bool, coloured);
        QFETCH(QString, name);
        Lists lists;
        const auto record = lists.recordIn(lists.group, u"eins"_s);
        record->setFieldValue(VelloraDocument::DocumentColorTag, tag);
        DocumentsModel model(lists.mainView);
        model.setGroup(lists.group);
        const QModelIndex dot = model.index(0, DocumentsModel::ColorColumn);
        // No colour is detected by the validity of the decoration's QColor, not by its value.
        QCOMPARE(model.data(dot, Qt::DecorationRole).value<QColor>().isValid(), coloured);
        QCOMPARE(model.data(dot, Qt::AccessibleTextRole).toString(), localizedString(name));
    }

    void countsFollowTheMainView()
    {
        Lists lists;
        const auto other = lists.newGroup(u"B"_s);
        lists.document.container()->setGroups({lists.group, other});
        const auto record = lists.recordIn(lists.group, u"eins"_s);
        GroupsModel model(lists.document, lists.mainView);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

        // The move goes through MainView, not the model, yet the model hears of it.
        QVERIFY(lists.mainView.moveDocumentToGroup(record, other));

        // One dataChanged per affected group, both limited to the count column: the fixture's
        // group drops to 0 and the other rises to 1.
        QCOMPARE(changed.size(), 2);
        for (const QList<QVariant> &signal : changed) {
            QCOMPARE(signal.at(0).toModelIndex().column(), int(GroupsModel::CountColumn));
            QCOMPARE(signal.at(1).toModelIndex().column(), int(GroupsModel::CountColumn));
        }
        QCOMPARE(model.data(model.index(0, GroupsModel::CountColumn)).toString(), u"0"_s);
        QCOMPARE(model.data(model.index(1, GroupsModel::CountColumn)).toString(), u"1"_s);
    }

    // `before` and `after` are indexes into a pool of groups; the container changes from one to
    // the other and the list rearranges.
    void rearrangingSendsTheSmallestChange_data()
    {
        // The signal counts expected from one rearrange.
        QTest::addColumn<Rows>("before");
        QTest::addColumn<Rows>("after");
        QTest::addColumn<int>("inserted");
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("layouts");
        QTest::addColumn<int>("resets");

        QTest::newRow("unchanged") << Rows{0, 1, 2} << Rows{0, 1, 2} << 0 << 0 << 0 << 0;
        QTest::newRow("appended") << Rows{0, 1, 2} << Rows{0, 1, 2, 3} << 1 << 0 << 0 << 0;
        QTest::newRow("inserted first") << Rows{0, 1} << Rows{3, 0, 1} << 1 << 0 << 0 << 0;
        QTest::newRow("removed in the middle") << Rows{0, 1, 2} << Rows{0, 2} << 0 << 1 << 0 << 0;
        QTest::newRow("moved up") << Rows{0, 1, 2} << Rows{2, 0, 1} << 0 << 0 << 1 << 0;
        // From 0 1 2 3 to 3 1 4: groups 0 and 2 leave as two removals, 4 arrives as one insert,
        // and 3 moving ahead of 1 is the one layout change.
        QTest::newRow("removed, moved and added") << Rows{0, 1, 2, 3} << Rows{3, 1, 4} << 1 << 2 << 1 << 0;
        QTest::newRow("emptied") << Rows{0, 1} << Rows{} << 0 << 1 << 0 << 0;
        // A group listed twice, or dropping every odd row of 150 (75 removals), is expected as a
        // single reset rather than row signals.
        QTest::newRow("a group twice") << Rows{0, 1} << Rows{0, 1, 0} << 0 << 0 << 0 << 1;
        Rows many;
        Rows everyOther;
        for (int row = 0; row < 150; ++row) {
            many.append(row);
            if (row % 2 == 0)
                everyOther.append(row);
        }
        QTest::newRow("many gaps") << many << everyOther << 0 << 0 << 0 << 1;
    }

    void rearrangingSendsTheSmallestChange()
    {
        QFETCH(Rows, before);
        QFETCH(Rows, after);
        QFETCH(int, inserted);
        QFETCH(int, removed);
        QFETCH(int, layouts);
        QFETCH(int, resets);
        Lists lists;
        VelloraGroupList pool;
        // 150 groups titled by their number; before and after pick from this pool, so the same
        // object can appear on both sides.
        for (int number = 0; number < 150; ++number)
            pool.append(lists.newGroup(QString::number(number)));
        const auto groupsOf = [&pool](const Rows &rows) {
            VelloraGroupList groups;
            for (const int row : rows)
                groups.append(pool.at(row));
            return groups;
        };
        lists.document.container()->setGroups(groupsOf(before));
        GroupsModel model(lists.document, lists.mainView);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // A selection on a group that stays must stay on it.
        const int keptRow = int(
            std::find_if(before.cbegin(), before.cend(), [&after](int row) { return after.contains(row); }) -
            before.cbegin());
        // keptRow is the first row of before whose group is still in after. For emptied it is one
        // past the end, and the final check is then guarded by selectedGroup.
        const QPersistentModelIndex selected = model.index(keptRow, GroupsModel::TitleColumn);
        const std::shared_ptr<VelloraGroup> selectedGroup = model.objectAt(keptRow);
        // Spies start only now, so building the model and the selection is not counted.
        Notifications notifications(&model);

        lists.document.container()->setGroups(groupsOf(after));
        // rearrange brings the model in line with the container's new list and sends the counted
        // signals.
        model.rearrange();

        QCOMPARE(model.arrangedObjects(), groupsOf(after));
        QCOMPARE(notifications.inserted.size(), inserted);
        QCOMPARE(notifications.removed.size(), removed);
        QCOMPARE(notifications.layouts.size(), layouts);
        QCOMPARE(notifications.resets.size(), resets);
        // A reset invalidates persistent indexes, so the kept selection is checked only when no
        // reset was sent.
        if (resets == 0 && selectedGroup)
            QCOMPARE(model.objectAt(selected.row()), selectedGroup);
    }

    void documentsFollowTheSortKey()
    {
        Lists lists;
        const auto b = lists.recordIn(lists.group, u"b"_s);
        const auto a = lists.recordIn(lists.group, u"a"_s);
        const auto c = lists.recordIn(lists.group, u"C"_s);
        // The voucher numbers 1, 10 and 9 sort differently as text and as values.
        b->setSlipNumber(u"1"_s);
        a->setSlipNumber(u"10"_s);
        c->setSlipNumber(u"9"_s);
        lists.settings().setSortOrder(5);
        lists.settings().setSortKind(true);
        // applySortDescriptor reads both settings and the model follows the order it sets.
        lists.mainView.applySortDescriptor();
        DocumentsModel model(lists.mainView);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setGroup(lists.group);
        // The first order gives a, b, C.
        QCOMPARE(titlesOf(model), (QStringList{u"a"_s, u"b"_s, u"C"_s}));
        const QPersistentModelIndex selected = model.index(0, DocumentsModel::TitleColumn);
        Notifications notifications(&model);

        // By voucher number, descending, numbers by value.
        lists.settings().setSortOrder(4);
        lists.settings().setSortKind(false);
        lists.mainView.applySortDescriptor();

        // Descending by value gives a (10), C (9), b (1); compared as text the order would be C,
        // a, b.
        QCOMPARE(titlesOf(model), (QStringList{u"a"_s, u"C"_s, u"b"_s}));
        // A new order is one layout change, not a reset, and the persistent index still points at
        // a.
        QCOMPARE(notifications.layouts.size(), 1);
        QCOMPARE(notifications.resets.size(), 0);
        QCOMPARE(model.objectAt(selected.row()), a);
    }

    // One record, Rechnung, in the locked fixture group; each row names a cell and a role.
    void documentsShowTheirValues_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("role");
        QTest::addColumn<QVariant>("expected");

        QTest::newRow("title") << int(DocumentsModel::TitleColumn) << int(Qt::DisplayRole)
                               << QVariant(u"Rechnung"_s);
        QTest::newRow("voucher") << int(DocumentsModel::VoucherNumberColumn) << int(Qt::DisplayRole)
                                 << QVariant(u"RE 7"_s);
        // Date(86400) sorts as the double 86400.0, while the size sorts as its stored qint64 2048.
        QTest::newRow("date sorts by time")
            << int(DocumentsModel::DocumentDateColumn) << int(SortRole) << QVariant(86400.0);
        QTest::newRow("kind") << int(DocumentsModel::KindColumn) << int(Qt::DisplayRole)
                              << QVariant(u"PDF document"_s);
        QTest::newRow("size sorts as stored")
            << int(DocumentsModel::SizeColumn) << int(SortRole) << QVariant::fromValue(qint64(2048));
        // Tags are joined with a comma and a space.
        QTest::newRow("tags") << int(DocumentsModel::TagsColumn) << int(Qt::DisplayRole)
                              << QVariant(u"Bank, Steuer"_s);
        // The record is not locked itself; its group is.
        QTest::newRow("locked through its group")
            << int(DocumentsModel::LockColumn) << int(LockedRole) << QVariant(true);
        QTest::newRow("lock named") << int(DocumentsModel::LockColumn) << int(Qt::AccessibleTextRole)
                                    << QVariant(localizedString(u"Locked"_s));
        // IdentifierRole returns the record's UniqueID field, which the test sets directly through
        // setFieldValue.
        QTest::newRow("identifier") << int(DocumentsModel::IconColumn) << int(IdentifierRole)
                                    << QVariant(u"identifier"_s);
        // In this fixture the picture cell yields an empty QVariant.
        QTest::newRow("no picture without a cache")
            << int(DocumentsModel::IconColumn) << int(Qt::DecorationRole) << QVariant();
    }

    void documentsShowTheirValues()
    {
        QFETCH(int, column);
        QFETCH(int, role);
        QFETCH(QVariant, expected);
        Lists lists;
        lists.group->setIsLocked(true);
        const auto record = lists.recordIn(lists.group, u"Rechnung"_s);
        record->setSlipNumber(u"RE 7"_s);
        record->setFileDate(Date(86400));
        record->setFileKind(u"PDF document"_s);
        record->setFileSize(qint64(2048));
        record->setTags({u"Bank"_s, u"Steuer"_s});
        // Explicitly unlocked, so LockedRole can only come from the group.
        record->setIsLocked(false);
        record->setFieldValue(VelloraDocument::UniqueID, u"identifier"_s);
        DocumentsModel model(lists.mainView);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setGroup(lists.group);
        QCOMPARE(model.data(model.index(0, column), role), expected);
    }

    void headingsNameTheirColumns_data()
    {
        QTest::addColumn<bool>("groups");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("base");
        // shown is false for the dot, lock and picture columns, whose DisplayRole heading is
        // empty.
        QTest::newRow("groups: colour") << true << int(GroupsModel::ColorColumn) << false << u"Colour"_s;
        QTest::newRow("groups: title") << true << int(GroupsModel::TitleColumn) << true << u"Title"_s;
        QTest::newRow("groups: count") << true << int(GroupsModel::CountColumn) << true << u"Documents"_s;
        QTest::newRow("groups: lock") << true << int(GroupsModel::LockColumn) << false << u"Lock"_s;
        QTest::newRow("documents: picture") << false << int(DocumentsModel::IconColumn) << false << u"Icon"_s;
        QTest::newRow("documents: voucher")
            << false << int(DocumentsModel::VoucherNumberColumn) << true << u"Voucher number"_s;
        QTest::newRow("documents: size")
            << false << int(DocumentsModel::SizeColumn) << true << u"File size"_s;
        QTest::newRow("documents: lock") << false << int(DocumentsModel::LockColumn) << false << u"Lock"_s;
    }

    // A column of dots or locks shows no heading but still names what it holds; the window learns
    // each heading's base to translate it again.
    void headingsNameTheirColumns()
    {
        QFETCH(bool, groups);
        QFETCH(int, column);
        QFETCH(bool, shown);
        QFETCH(QString, base);
        Lists lists;
        GroupsModel groupsModel(lists.document, lists.mainView);
        DocumentsModel documentsModel(lists.mainView);
        // Both models are read through the base interface, so the same checks cover either.
        const QAbstractItemModel &model =
            groups ? static_cast<const QAbstractItemModel &>(groupsModel) : documentsModel;
        QCOMPARE(model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(),
                 shown ? localizedString(base) : QString());
        QCOMPARE(model.headerData(column, Qt::Horizontal, Qt::AccessibleTextRole).toString(),
                 localizedString(base));
        // baseTextRole holds the untranslated base text; vertical headings have none.
        QCOMPARE(model.headerData(column, Qt::Horizontal, relocalization::baseTextRole).toString(), base);
        QVERIFY(!model.headerData(column, Qt::Vertical, relocalization::baseTextRole).isValid());
    }

    void documentsFollowDeletionsAndMoves()
    {
        Lists lists;
        const auto other = lists.newGroup(u"B"_s);
        lists.document.container()->setGroups({lists.group, other});
        const auto first = lists.recordIn(lists.group, u"eins"_s);
        const auto second = lists.recordIn(lists.group, u"zwei"_s);
        first->setIsLocked(false);
        second->setIsLocked(false);
        DocumentsModel model(lists.mainView);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setGroup(lists.group);
        // Spies start after setGroup, so its reset isn't counted; the one reset checked later
        // comes from switching to the other group.
        Notifications notifications(&model);

        // The list follows the main view's count announcements by itself.
        lists.ui.selected = first;
        // Deleting the selected record removes its row with one rowsRemoved, without a rearrange.
        lists.mainView.deleteDocument();
        QCOMPARE(model.arrangedObjects(), VelloraDocumentList{second});
        QCOMPARE(notifications.removed.size(), 1);

        // Right after the move the model reports no rows, but the rowsRemoved for it only comes
        // with rearrange.
        QVERIFY(lists.mainView.moveDocumentToGroup(second, other));
        QCOMPARE(model.rowCount(), 0);
        model.rearrange();
        QCOMPARE(notifications.removed.size(), 2);
        model.setGroup(other);
        QCOMPARE(model.arrangedObjects(), VelloraDocumentList{second});
        QCOMPARE(notifications.resets.size(), 1);
        // A null group leaves the list empty.
        model.setGroup(nullptr);
        QCOMPARE(model.rowCount(), 0);
    }
};

QTEST_MAIN(TestListModels)
#include "tst_listmodels.moc"
