/*
 * Tests the rule that decides which window commands are enabled. enabledStates() feeds
 * isActionEnabled window states spelled as letters through stateOf(). mainViewAsksTheWindow()
 * checks that the main view builds that state from the live document and the fake UI.
 * selectionObservers() checks what a change of group or record selection does to the change count,
 * the scan segment, the preview and the row scrolled into view.
 */
#include "recordsfixture.h"

#include "manage/actionstates.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The window's state, written as the letters of what holds: L main view loaded, S set-up done,
// K key window, G group selected, D record selected, A archive has groups.
ActionState stateOf(const QString &letters)
{
    // Each flag is set only by whether its letter appears, so letter order does not matter and
    // other letters are ignored.
    ActionState state;
    state.isMainViewLoaded = letters.contains(u'L');
    state.isSetupDone = letters.contains(u'S');
    state.isKeyWindow = letters.contains(u'K');
    state.hasSelectedGroup = letters.contains(u'G');
    state.hasSelectedDocument = letters.contains(u'D');
    state.hasGroups = letters.contains(u'A');
    return state;
}

} // namespace

class TestActionStates : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void enabledStates_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("enabled");

        // Without L every action is off, even with all the other flags set.
        QTest::newRow("nothing before the main view") << u"anything:"_s << u"SKGDA"_s << false;
        // An action the rule does not know is enabled as soon as the main view is loaded.
        QTest::newRow("unknown action") << u"anything:"_s << u"L"_s << true;
        // Preferences need set-up and nothing more; a key window with selections does not stand in
        // for S.
        QTest::newRow("preferences after set-up") << u"showPreferencesWindow:"_s << u"LS"_s << true;
        QTest::newRow("preferences before set-up") << u"showPreferencesWindow:"_s << u"LKGDA"_s << false;
        // Group commands need the key window; set-up and selections do not help outside it.
        QTest::newRow("new group in the key window") << u"addGroup:"_s << u"LK"_s << true;
        QTest::newRow("new folder group elsewhere") << u"addFolderGroup:"_s << u"LSGDA"_s << false;
        QTest::newRow("new document with a group") << u"addDocument:"_s << u"LKG"_s << true;
        QTest::newRow("new batch without a group") << u"addBatchDocuments:"_s << u"LKDA"_s << false;
        QTest::newRow("scan with a group") << u"showScannerSheet:"_s << u"LKG"_s << true;
        QTest::newRow("edit group without one") << u"editGroup:"_s << u"LKA"_s << false;
        QTest::newRow("delete group") << u"deleteGroup:"_s << u"LKG"_s << true;
        QTest::newRow("export group") << u"exportGroup:"_s << u"LKG"_s << true;
        QTest::newRow("export group elsewhere") << u"exportGroup:"_s << u"LGA"_s << false;
        QTest::newRow("edit record") << u"editDocument:"_s << u"LKD"_s << true;
        QTest::newRow("delete record without one") << u"deleteDocument:"_s << u"LKGA"_s << false;
        QTest::newRow("copy record") << u"createFileCopy:"_s << u"LKD"_s << true;
        QTest::newRow("copy record elsewhere") << u"createFileCopy:"_s << u"LD"_s << false;
        QTest::newRow("preview record") << u"generateQuickLook:"_s << u"LKD"_s << true;
        // Exporting the archive needs A; selections in an archive without groups are not enough.
        QTest::newRow("export archive with groups") << u"exportDocument:"_s << u"LKA"_s << true;
        QTest::newRow("export empty archive") << u"exportDocument:"_s << u"LKGD"_s << false;
        // The menu action names are judged like the commands they match: copy needs a record,
        // export group needs a group.
        QTest::newRow("menu copy without record") << u"mainViewCopyDocumentAction:"_s << u"LKGA"_s << false;
        QTest::newRow("menu export group") << u"mainViewExportGroupAction:"_s << u"LKG"_s << true;
    }

    void enabledStates()
    {
        QFETCH(QString, action);
        QFETCH(QString, state);
        QFETCH(bool, enabled);
        QCOMPARE(isActionEnabled(action, stateOf(state)), enabled);
    }

    void mainViewAsksTheWindow()
    {
        RecordsFixture fixture;
        // The rule refuses everything until the main view counts as loaded, so that is set first.
        fixture.document.setMainViewLoaded(true);
        // No group is selected in the UI, but the archive still holds the fixture's group, so
        // exportDocument passes while exportGroup does not.
        fixture.ui.group.reset();
        QVERIFY(fixture.mainView.validateUserInterfaceItem(u"exportDocument:"));
        QVERIFY(!fixture.mainView.validateUserInterfaceItem(u"exportGroup:"));
        QVERIFY(!fixture.mainView.validateUserInterfaceItem(u"createFileCopy:"));
        // The selection is read from the fake UI at each call, so setting it turns createFileCopy
        // on without telling the view.
        fixture.ui.selected = VelloraDocument::create();
        QVERIFY(fixture.mainView.validateUserInterfaceItem(u"createFileCopy:"));
        // Emptying the container's groups clears A, which turns archive export off.
        fixture.document.container()->setGroups({});
        QVERIFY(!fixture.mainView.validateUserInterfaceItem(u"exportDocument:"));
    }

    void selectionObservers_data()
    {
        QTest::addColumn<bool>("groupsList");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("previewVisible");
        QTest::addColumn<bool>("changed");
        // An optional, so a row can expect the scan segment left untouched (no value) as well as
        // set on or off.
        QTest::addColumn<std::optional<bool>>("scanSegment");
        QTest::addColumn<int>("previewReloads");

        // A group selection sets the scan segment to whether a group is selected; only a record
        // selection with the preview panel shown reloads the preview, once.
        QTest::newRow("group selected") << true << true << false << true << std::optional(true) << 0;
        QTest::newRow("group deselected") << true << false << false << false << std::optional(false) << 0;
        QTest::newRow("record, preview shown") << false << true << true << true << std::optional<bool>() << 1;
        QTest::newRow("record, no preview") << false << true << false << true << std::optional<bool>() << 0;
        QTest::newRow("record deselected") << false << false << true << false << std::optional<bool>() << 0;
    }

    void selectionObservers()
    {
        QFETCH(bool, groupsList);
        QFETCH(bool, selected);
        QFETCH(bool, previewVisible);
        QFETCH(bool, changed);
        QFETCH(std::optional<bool>, scanSegment);
        QFETCH(int, previewReloads);

        RecordsFixture fixture;
        const auto record = VelloraDocument::create();
        // Only the list under test gets a selection; the other stays empty.
        fixture.ui.group = groupsList && selected ? fixture.group : nullptr;
        fixture.ui.selected = !groupsList && selected ? record : nullptr;
        fixture.ui.previewPanelVisible = previewVisible;
        // The change count is first brought to the autosaved state, so a dirty document afterwards
        // comes from the selection handler alone.
        fixture.document.updateChangeCount(Document::ChangeAutosaved);

        if (groupsList)
            fixture.mainView.groupsSelectionDidChange();
        else
            fixture.mainView.documentsSelectionDidChange();

        QCOMPARE(fixture.document.isDirty(), changed);
        QCOMPARE(fixture.ui.scanSegmentEnabled, scanSegment);
        QCOMPARE(fixture.ui.previewReloads, previewReloads);
        // Selecting scrolls the selected row into view; deselecting leaves the scroll target null.
        QCOMPARE(fixture.ui.scrolledGroup, groupsList && selected ? fixture.group : nullptr);
        QCOMPARE(fixture.ui.scrolledDocument, !groupsList && selected ? record : nullptr);
    }
};

QTEST_MAIN(TestActionStates)
#include "tst_actionstates.moc"
