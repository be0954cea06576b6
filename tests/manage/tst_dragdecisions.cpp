/*
 * Tests the pure functions behind drag and drop in the two lists: which action the drop area
 * takes, how a drop on the groups or documents list is validated, when a documents drag may start,
 * what effect a payload has when dropped on the groups list, and whether a path lies inside the
 * archive package. Each test runs fixed data rows; only the last touches the file system, in a
 * temporary folder holding a link and a dot-dot route.
 */
#include "manage/dragdecisions.h"
#include "manage/dragpayload.h"
#include "manage/pasteboardtypes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;

// Registered so the enums can serve as QTest data columns and QFETCH targets.
Q_DECLARE_METATYPE(DragSource)
Q_DECLARE_METATYPE(DropPlacement)
Q_DECLARE_METATYPE(GroupsDropEffect)

class TestDragDecisions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dropArea_data()
    {
        QTest::addColumn<DragSource>("source");
        QTest::addColumn<bool>("carriesFiles");
        QTest::addColumn<Qt::DropActions>("offered");
        QTest::addColumn<Qt::DropAction>("action");
        const Qt::DropActions all = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
        // For files from elsewhere, link is taken when offered and copy otherwise; move alone, no
        // files, or a drag from the window's own lists is ignored.
        QTest::newRow("files, link offered") << DragSource::Elsewhere << true << all << Qt::LinkAction;
        QTest::newRow("files, copy or move")
            << DragSource::Elsewhere << true << (Qt::CopyAction | Qt::MoveAction) << Qt::CopyAction;
        QTest::newRow("files, move only")
            << DragSource::Elsewhere << true << Qt::DropActions(Qt::MoveAction) << Qt::IgnoreAction;
        QTest::newRow("no files") << DragSource::Elsewhere << false << all << Qt::IgnoreAction;
        QTest::newRow("own documents list") << DragSource::DocumentsList << true << all << Qt::IgnoreAction;
        QTest::newRow("own groups list") << DragSource::GroupsList << true << all << Qt::IgnoreAction;
    }

    void dropArea()
    {
        QFETCH(DragSource, source);
        QFETCH(bool, carriesFiles);
        QFETCH(Qt::DropActions, offered);
        QFETCH(Qt::DropAction, action);
        QCOMPARE(dropAreaAction(source, carriesFiles, offered), action);
    }

    void validation_data()
    {
        QTest::addColumn<bool>("groupsList");
        QTest::addColumn<DragSource>("source");
        QTest::addColumn<bool>("copyModifier");
        QTest::addColumn<Qt::DropAction>("action");
        QTest::addColumn<DropPlacement>("placement");

        // On the groups list, own rows move above the row (copy with Ctrl), a record lands on the
        // group as a copy either way, and a folder from elsewhere is copied above.
        QTest::newRow("groups: own rows move")
            << true << DragSource::GroupsList << false << Qt::MoveAction << DropPlacement::Above;
        QTest::newRow("groups: own rows with Ctrl copy")
            << true << DragSource::GroupsList << true << Qt::CopyAction << DropPlacement::Above;
        QTest::newRow("groups: a record lands on the group")
            << true << DragSource::DocumentsList << false << Qt::CopyAction << DropPlacement::On;
        QTest::newRow("groups: a record with Ctrl too")
            << true << DragSource::DocumentsList << true << Qt::CopyAction << DropPlacement::On;
        QTest::newRow("groups: a folder lands above")
            << true << DragSource::Elsewhere << false << Qt::CopyAction << DropPlacement::Above;
        // The documents list takes only its own rows, as a move without Ctrl; everything else is
        // ignored.
        QTest::newRow("documents: own rows move")
            << false << DragSource::DocumentsList << false << Qt::MoveAction << DropPlacement::Above;
        QTest::newRow("documents: own rows with Ctrl nothing")
            << false << DragSource::DocumentsList << true << Qt::IgnoreAction << DropPlacement::Above;
        QTest::newRow("documents: groups nothing")
            << false << DragSource::GroupsList << false << Qt::IgnoreAction << DropPlacement::Above;
        QTest::newRow("documents: files nothing")
            << false << DragSource::Elsewhere << false << Qt::IgnoreAction << DropPlacement::Above;
    }

    void validation()
    {
        QFETCH(bool, groupsList);
        QFETCH(DragSource, source);
        QFETCH(bool, copyModifier);
        QFETCH(Qt::DropAction, action);
        QFETCH(DropPlacement, placement);
        // The proposed row must come back unchanged in every case.
        const qsizetype proposedRow = 2;
        const DropValidation validation = groupsList
                                              ? validateGroupsDrop(source, copyModifier, proposedRow)
                                              : validateDocumentsDrop(source, copyModifier, proposedRow);
        QCOMPARE(validation, (DropValidation{action, placement, proposedRow}));
    }

    void documentsDragStartsOnlyFromTheSelection_data()
    {
        QTest::addColumn<qsizetype>("dragged");
        QTest::addColumn<qsizetype>("selected");
        QTest::addColumn<bool>("starts");
        QTest::newRow("the selected row") << qsizetype(3) << qsizetype(3) << true;
        QTest::newRow("another row") << qsizetype(2) << qsizetype(3) << false;
        // -1 means nothing is selected, so no dragged row can match it.
        QTest::newRow("nothing selected") << qsizetype(0) << qsizetype(-1) << false;
    }

    void documentsDragStartsOnlyFromTheSelection()
    {
        QFETCH(qsizetype, dragged);
        QFETCH(qsizetype, selected);
        QFETCH(bool, starts);
        // A drag starts only when the dragged row is the selected one.
        QCOMPARE(mayStartDocumentsDrag(dragged, selected), starts);
    }

    void groupsDropEffects_data()
    {
        QTest::addColumn<QString>("drag");
        QTest::addColumn<bool>("copyModifier");
        QTest::addColumn<GroupsDropEffect>("effect");
        // A record moves with or without Ctrl.
        QTest::newRow("a record") << u"record"_s << false << GroupsDropEffect::MoveRecord;
        QTest::newRow("a record with Ctrl") << u"record"_s << true << GroupsDropEffect::MoveRecord;
        QTest::newRow("groups") << u"groups"_s << false << GroupsDropEffect::MoveGroups;
        // The copy type is declared and never filled: a copy of groups does nothing.
        QTest::newRow("groups with Ctrl") << u"groups"_s << true << GroupsDropEffect::Refuse;
        QTest::newRow("a folder") << u"folder"_s << false << GroupsDropEffect::FolderGroup;
        QTest::newRow("text") << u"text"_s << false << GroupsDropEffect::Refuse;
    }

    // The drags as the lists write them, read back as the groups list takes a drop.
    void groupsDropEffects()
    {
        QFETCH(QString, drag);
        QFETCH(bool, copyModifier);
        QFETCH(GroupsDropEffect, effect);
        // Records and groups are written by the lists' own encoders; folder and text start from
        // empty mime data.
        std::unique_ptr<QMimeData> data;
        if (drag == u"record")
            data = documentsDragData({4}, {u"ID-4"_s}, {u"/tmp/ID-4/Invoice.pdf"_s});
        else if (drag == u"groups")
            data = groupsDragData({1, 3});
        else
            data = std::make_unique<QMimeData>();
        if (drag == u"folder")
            data->setUrls({QUrl::fromLocalFile(u"/tmp/Belege"_s)});
        if (drag == u"text")
            data->setText(u"/tmp/Belege"_s);

        // 2 is the drop row, which must come back as drop.row.
        const GroupsDrop drop = groupsDrop(*data, copyModifier, 2);
        QCOMPARE(drop.effect, effect);
        QCOMPARE(drop.row, qsizetype(2));
        if (drag == u"record") {
            QCOMPARE(drop.recordIdentifier, u"ID-4"_s);
            // The record payload also carries its file as a URL.
            QCOMPARE(data->urls(), QList<QUrl>{QUrl::fromLocalFile(u"/tmp/ID-4/Invoice.pdf"_s)});
        }
        if (drag == u"groups")
            QCOMPARE(drop.movedRows, (QList<qsizetype>{1, 3}));
        // The folder URL is read back as a local path.
        if (drag == u"folder")
            QCOMPARE(drop.localPaths, QStringList{u"/tmp/Belege"_s});
    }

    void theArchiveItselfIsRefused_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("inside");
        QTest::newRow("the package") << u"Archive.vlrdoc"_s << true;
        QTest::newRow("a file inside") << u"Archive.vlrdoc/Files"_s << true;
        // A link to the package and a dot-dot route both count as inside, so the check works on
        // resolved paths; Archive.vlrdoc2 shares the start of the name yet is outside, so whole
        // path parts are compared.
        QTest::newRow("through a link") << u"link"_s << true;
        QTest::newRow("through dot-dot") << u"other/../Archive.vlrdoc/Files"_s << true;
        QTest::newRow("a neighbour with the same start") << u"Archive.vlrdoc2"_s << false;
        QTest::newRow("another folder") << u"other"_s << false;
    }

    void theArchiveItselfIsRefused()
    {
        QFETCH(QString, path);
        QFETCH(bool, inside);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(u"Archive.vlrdoc/Files"_s));
        QVERIFY(QDir(dir.path()).mkpath(u"Archive.vlrdoc2"_s));
        QVERIFY(QDir(dir.path()).mkpath(u"other"_s));
        // The link points at the package itself.
        QVERIFY(QFile::link(dir.filePath(u"Archive.vlrdoc"_s), dir.filePath(u"link"_s)));
        const QString package = dir.filePath(u"Archive.vlrdoc"_s);
        QCOMPARE(isInsideArchive(dir.filePath(path), package), inside);
        // pathsOutsideArchive drops the inside path and keeps other, so one or two remain.
        QCOMPARE(pathsOutsideArchive({dir.filePath(path), dir.filePath(u"other"_s)}, package).size(),
                 inside ? 1 : 2);
        // A new archive has no package yet.
        QVERIFY(!isInsideArchive(dir.filePath(path), QString()));
    }
};

QTEST_MAIN(TestDragDecisions)
#include "tst_dragdecisions.moc"
