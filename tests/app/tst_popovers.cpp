/*
 * Exercises the archive window's popovers: the host that shows one popover at a time and places it
 * beside its anchor, help and hint popovers, the archive information with its integrity verdict
 * and log export, the sort order and the search. ArchiveOnDisk builds a three-record archive in
 * two groups, saves it and closes it. OpenWindow then opens that path in a fresh application with
 * a fake dialog presenter and a FakeDesktop that records URLs instead of opening them. Table rows
 * that only read share one archive made in initTestCase, while tests that change an archive build
 * their own. After every test, cleanup deletes the remaining top-level widgets so that nothing
 * carries over.
 */
#include "../integrity/logarchivefixture.h"
#include "../print/pdfreading.h"
#include "app/application/velloraapplication.h"
#include "app/archivewindow/archiveactions.h"
#include "app/archivewindow/archivewindow.h"
#include "app/archivewindow/mainviewwidget.h"
#include "app/popovers/archiveinfopopover.h"
#include "app/popovers/archivepopovers.h"
#include "app/popovers/helpbutton.h"
#include "app/popovers/hintlineedit.h"
#include "app/popovers/messagepopover.h"
#include "app/popovers/popoverhost.h"
#include "app/popovers/searchpopoverview.h"
#include "app/popovers/sortpopover.h"
#include "fakedialogpresenter.h"
#include "integrity/integrityverifier.h"
#include "localize/localizedstring.h"
#include "manage/mainview.h"
#include "manage/searchpopover.h"
#include "manage/searchresultsmodel.h"
#include "model/vellorapreferences.h"
#include "platform/system/desktopservices.h"
#include "platform/system/usersettings.h"
#include "shell/applicationcontroller.h"
#include "values/helptext.h"
#include "values/styledtext.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace {

// Records every URL it is asked to open, in call order, and reports success, so a test can compare
// the list against the folder and log it expects.
class FakeDesktop final : public DesktopServices
{
public:
    QList<QUrl> opened;
    bool openUrl(const QUrl &url) override
    {
        opened << url;
        return true;
    }
};

// Has no content and a fixed 200 by 120 size, so placement checks can work with known dimensions.
class PlainPopover final : public Popover
{
public:
    explicit PlainPopover(QWidget *parent) : Popover(parent) { setFixedSize(200, 120); }
};

// An archive on disk with two groups, "Auto" (Tankquittung, Werkstatt) and "Bank"
// (Kontoauszug), each record with a stored file, a document date and a kind; closed again, so
// that the application opens it as it would any archive.
struct ArchiveOnDisk
{
    LogArchiveFixture archive;
    QString path;

    ArchiveOnDisk()
    {
        archive.group->setGroupTitle(u"Auto"_s);
        const auto tank = archive.addRecord(u"Tankquittung"_s);
        const auto workshop = archive.addRecord(u"Werkstatt"_s);
        // The second group is parented to the archive's container, which then holds both groups.
        // archive.group is pointed at it so that the next addRecord lands in "Bank" rather than
        // "Auto".
        auto bank = VelloraGroup::create();
        bank->setGroupTitle(u"Bank"_s);
        bank->setParent(archive.document.container().get());
        archive.document.container()->setGroups({archive.group, bank});
        archive.group = bank;
        const auto statement = archive.addRecord(u"Kontoauszug"_s);
        // A day is 86400 seconds, so the three document dates lie 0, 40 and 80 days after this
        // first one, each at 10:00. The search period rows depend on exactly these offsets.
        const Date january = *Date::fromDateTime(QDateTime(QDate(2026, 1, 15), QTime(10, 0)));
        tank->setFileDate(january);
        workshop->setFileDate(january.addingSeconds(40 * 86400));
        statement->setFileDate(january.addingSeconds(80 * 86400));
        tank->setFileKind(u"PDF"_s);
        workshop->setFileKind(u"JPEG"_s);
        statement->setFileKind(u"PDF"_s);
        // Tankquittung is listed twice, so it gets two log entries and the others get one each.
        for (const auto &record : {tank, workshop, statement, tank})
            archive.log(*record);
        archive.save();
        path = archive.document.packagePath();
        bool closed = false;
        // Closing reports its outcome through the callback; waiting until it reports a save means
        // the package on disk is complete before an application opens the same path.
        archive.document.shouldCloseWindowController(
            [&closed](bool saved, const QString &) { closed = saved; });
        QTRY_VERIFY(closed);
    }
};

// The application with the archive open in its window, the main view loaded.
struct OpenWindow
{
    FakeDialogPresenter presenter;
    FakeDesktop desktop;
    VelloraApplication application;
    ArchiveWindow *window = nullptr;

    // If opening does not yield exactly one window, window stays null, and every test checks it
    // before use.
    explicit OpenWindow(const QString &path)
    {
        application.controller().openDocumentAtPath(path, ApplicationController::Presentation::Alert);
        const QList<ArchiveWindow *> windows = application.windows();
        if (windows.size() != 1)
            return;
        window = windows.first();
        // Desktop services are swapped before the window is shown, so reveal and open actions in
        // popovers reach FakeDesktop.
        window->popovers().setDesktopServices(desktop);
        window->show();
        window->activateWindow();
        QTRY_VERIFY(window->document().isMainViewLoaded());
    }

    // Looks up the tool bar widget that represents the named action; the result is dereferenced
    // without a check, so the action must be on the main tool bar.
    QWidget &button(const QString &action) const
    {
        return *window->actions().mainToolBar()->widgetForAction(window->actions().action(action));
    }
    Popover *current() const { return window->popovers().host().current(); }
    // Triggers the same action as the tool bar button and returns null if whatever popover is
    // current is not a search view.
    SearchPopoverView *openSearch() const
    {
        window->actions().action(u"showSearchPopover:"_s)->trigger();
        return qobject_cast<SearchPopoverView *>(current());
    }
    // Reads the titles from the search view's results model in row order, so callers that don't
    // care about order must sort.
    QStringList resultTitles() const
    {
        QStringList titles;
        const SearchResultsModel *model = window->popovers().searchView()->resultsModel();
        for (int row = 0; row < model->rowCount(); ++row)
            titles << model->recordAt(row)->title();
        return titles;
    }
    // Empty when the main view has no selected record.
    QString selectedTitle() const
    {
        const std::shared_ptr<VelloraDocument> record = window->mainViewWidget()->selectedDocument();
        return record ? record->title() : QString();
    }
};

} // namespace

// Each private slot is a Qt Test case, and slots with a _data twin run once per table row.
class TestPopovers : public QObject
{
    Q_OBJECT

    // For the tables whose rows only look: one archive, opened afresh by each row.
    std::unique_ptr<ArchiveOnDisk> m_shared;

private Q_SLOTS:
    // Set before the shared archive and any application are created, so every test sees the
    // variable and standard paths point at test locations.
    void initTestCase()
    {
        qputenv("VELLORA_TIME_SCALE", "0.01");
        QStandardPaths::setTestModeEnabled(true);
        m_shared = std::make_unique<ArchiveOnDisk>();
    }

    void cleanupTestCase() { m_shared.reset(); }

    // Runs after every test function and table row, so windows opened by one row don't stay
    // top-level in the next.
    void cleanup()
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            delete widget;
    }

    // One popover at a time; Escape or a click outside closes it, and the focus goes back to
    // the control that opened it. Popovers made anew go when closed; a kept one stays.
    void hostShowsOnePopoverAtATime()
    {
        QWidget window;
        auto *first = new QPushButton(u"first"_s, &window);
        auto *second = new QPushButton(u"second"_s, &window);
        second->move(0, 40);
        window.resize(300, 200);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // A child and its window map to the same host, so the host belongs to the top-level window
        // and not to the anchor.
        PopoverHost &host = PopoverHost::forWidget(*second);
        QCOMPARE(&PopoverHost::forWidget(window), &host);

        // QPointer turns null once the popover is deleted, which is how the test sees a made-anew
        // popover go.
        QPointer<Popover> made = new PlainPopover(&window);
        host.show(made, first, PopoverHost::Lifetime::MadeAnew);
        QVERIFY(made->isVisible());
        QPointer<Popover> kept = new PlainPopover(&window);
        host.show(kept, second, PopoverHost::Lifetime::Kept);
        // Showing a second popover replaces the first. The made-anew one is deleted, though not
        // necessarily at once, hence the retrying check.
        QTRY_VERIFY(!made);
        QCOMPARE(host.current(), kept.data());
        // Escape only hides a kept popover: it stays alive for reuse, and the host has nothing
        // current afterwards.
        QTest::keyClick(kept, Qt::Key_Escape);
        QVERIFY(!kept->isVisible());
        QVERIFY(kept);
        QCOMPARE(host.current(), nullptr);
        // Focus goes back to the anchor that opened the popover, here the second button.
        QTRY_COMPARE(QApplication::focusWidget(), second);

        host.show(kept, first, PopoverHost::Lifetime::Kept);
        QVERIFY(kept->isVisible());
        // The point lies inside the 300 by 200 window but clear of both buttons, so it counts as a
        // click outside.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(250, 150));
        QTRY_VERIFY(!kept->isVisible());
        QCOMPARE(host.current(), nullptr);
        // The host never deletes a kept popover, so the test must.
        delete kept;
    }

    void popoverFlipsAboveNearTheScreensBottom()
    {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QWidget window;
        auto *anchor = new QPushButton(u"anchor"_s, &window);
        anchor->setGeometry(0, 0, 80, 30);
        window.resize(200, 30);
        // The window's top is 40 px above the screen's usable bottom, leaving no room below the
        // 30-px anchor for a 120-px popover.
        window.move(screen.center().x(), screen.bottom() - 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *popover = new PlainPopover(&window);
        PopoverHost::forWidget(window).show(popover, anchor, PopoverHost::Lifetime::MadeAnew);
        const QPoint anchorTop = anchor->mapToGlobal(QPoint(0, 0));
        const QRect frame = popover->window()->geometry();
        // Flipped above, the frame's last row is exactly one pixel above the anchor's top edge.
        QCOMPARE(frame.bottom() + 1, anchorTop.y());
        // Centred on the 80-px anchor: with the anchor at x, the frame's middle must be at x + 40.
        QCOMPARE(frame.x() + frame.width() / 2, anchorTop.x() + 40);
    }

    // A help button shows its tag's text at the help width, as tall as the text needs plus 5 %.
    void helpButtonShowsItsText()
    {
        QWidget window;
        auto *button = new HelpButton(GroupHelpTag, &window);
        window.resize(300, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        button->click();
        auto *popover = qobject_cast<MessagePopover *>(PopoverHost::forWidget(window).current());
        QVERIFY(popover);
        QVERIFY(popover->isVisible());
        // Only the first 20 characters of the plain text are compared, which is enough to tell
        // which help text is shown without depending on the rest of its content.
        const QString expected = styledTextFromHtml(localizedString(u"Info_Group"_s))->toPlainText().left(20);
        QVERIFY2(popover->textView()->toPlainText().contains(expected), qPrintable(expected));
        // The expected size is derived from the text's own layout height at the help width, which
        // is also why the fixed width of 630 is checked separately.
        const qreal textHeight = heightForWidth(*popover->textView()->document(), helpPopoverMaxWidth);
        QCOMPARE(popover->size(), messagePopoverContentSize(textHeight, helpPopoverMaxWidth).toSize());
        QCOMPARE(popover->width(), 630);
        // The text view is inset 15 px from the popover's top-left corner.
        QCOMPARE(popover->textView()->geometry().topLeft(), QPoint(15, 15));
    }

    // A hinted field shows its mark and, on a click, its hint beside the mark; the application
    // setting turns both off.
    void hintField_data()
    {
        QTest::addColumn<bool>("disabled");
        QTest::newRow("hints on") << false;
        QTest::newRow("hints off") << true;
    }
    void hintField()
    {
        QFETCH(bool, disabled);
        // Set before the field is built and removed before any check that can return early, so a
        // failing row never leaves hints off for later tests.
        userSettings()->setValue(u"prefs_DisableHelpLinks"_s, disabled);
        QWidget window;
        auto *field = new HintLineEdit(&window);
        field->setHint(u"Info_Default"_s, {true, true, false});
        field->setGeometry(10, 10, 300, 24);
        window.resize(340, 60);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The mark has an opacity only while hints are on.
        QCOMPARE(field->iconOpacity().has_value(), !disabled);
        // The click at x = 50 is far from the mark at the right end, yet the hint is expected
        // whenever hints are on.
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(50, 12));
        auto *popover = qobject_cast<MessagePopover *>(PopoverHost::forWidget(window).current());
        userSettings()->remove(u"prefs_DisableHelpLinks"_s);
        if (disabled) {
            QVERIFY(!popover);
            return;
        }
        QVERIFY(popover);
        QCOMPARE(popover->width(), 259);
        QCOMPARE(popover->palette().color(QPalette::Window), QColor::fromRgbF(0.931f, 0.931f, 0.931f));
        // Beside the mark at the field's right end.
        const QRect frame = popover->window()->geometry();
        const QPoint tip = field->mapToGlobal(field->tipRect().topLeft());
        // The frame's middle lies 8 px right of the mark's left edge, matching how the anchor's
        // middle is used elsewhere.
        QCOMPARE(frame.x() + frame.width() / 2, tip.x() + 8);
    }

    // The verdict of the verification that starts with the popover, and what the archive's
    // state leaves on disk.
    void informationVerdicts_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("verdict");
        QTest::newRow("intact") << QString() << u"INTEGRITY_STRING_DATABASE_VALID"_s;
        QTest::newRow("one missing, one altered") << u"files"_s << u"INTEGRITY_STRING_DATABASE_CORRUPT"_s;
        QTest::newRow("new archive") << u"new"_s << u"INTEGRITY_STRING_NEW"_s;
    }
    void informationVerdicts()
    {
        QFETCH(QString, damage);
        QFETCH(QString, verdict);
        // Each row builds its own archive, because the "files" row damages it on disk.
        LogArchiveFixture archive;
        const auto first = archive.addRecord(u"Tankquittung"_s);
        const auto second = archive.addRecord(u"Werkstatt"_s);
        archive.addRecord(u"Kontoauszug"_s);
        // A new archive is never saved and never marked as validatable, which is what yields the
        // "new" verdict.
        if (damage != u"new"_s) {
            QVERIFY(archive.save());
            archive.document.preferences()->setValidationPosssible(true);
        }
        const QString log = IntegrityVerifier::integrityLogPath();
        // Removes a log left by an earlier row, so the existence check below reflects this row
        // alone.
        QFile::remove(log);
        if (damage == u"files"_s) {
            // One record loses its stored file and another has its file altered.
            QVERIFY(QFile::remove(archive.document.packagePath() + u'/' + first->path()));
            QVERIFY(archive.alter(*second));
        }

        FakeDesktop desktop;
        ArchiveInfoPopover popover(archive.document, desktop);
        popover.show();
        popover.popoverViewActions();
        // Right after popoverViewActions the label reads the validating text with the busy
        // indicator visible. The final verdict arrives later, when the indicator hides again.
        QCOMPARE(popover.verdictLabel()->text(), localizedString(u"INTEGRITY_STRING_VALIDATING"_s));
        QVERIFY(!popover.busyIndicator()->isHidden());
        QTRY_COMPARE(popover.verdictLabel()->text(), localizedString(verdict));
        QVERIFY(popover.busyIndicator()->isHidden());
        QCOMPARE(popover.verdictLabel()->accessibleName(), localizedString(verdict));
        QVERIFY(popover.sealMismatchLabel()->isHidden());
        // Only a damaged archive writes the integrity log.
        QTRY_COMPARE(QFileInfo::exists(log), damage == u"files"_s);

        // For a new archive the reveal button is disabled, so its click opens nothing and only the
        // log URL is recorded.
        QCOMPARE(popover.revealButton()->isEnabled(), damage != u"new"_s);
        popover.revealButton()->click();
        popover.openLogButton()->click();
        QList<QUrl> expected;
        if (damage != u"new"_s)
            expected << QUrl::fromLocalFile(QFileInfo(archive.document.packagePath()).absolutePath());
        expected << QUrl::fromLocalFile(log);
        QCOMPARE(desktop.opened, expected);
    }

    // A seal found broken at the opening stays in sight beside the verdict.
    void brokenSealIsShownBesideTheVerdict()
    {
        ArchiveOnDisk disk;
        // The seal is broken on disk before the archive is opened, so the mismatch is found while
        // opening.
        QVERIFY(editDatabaseSeal(disk.path));
        OpenWindow open(disk.path);
        QVERIFY(open.window);
        // Exactly one mismatch is recorded, the one from the edited database file.
        QCOMPARE(open.window->document().sealMismatches().size(), 1);
        open.window->actions().action(u"showDocumentInfoPopover:"_s)->trigger();
        auto *popover = qobject_cast<ArchiveInfoPopover *>(open.current());
        QVERIFY(popover);
        QVERIFY(!popover->sealMismatchLabel()->isHidden());
        QVERIFY(popover->sealMismatchLabel()->text().startsWith(
            localizedString(u"LOG_DATABASE_SEAL_MISMATCH"_s)));
    }

    // Opening the sort order while the information is shown closes the information.
    void sortClosesTheInformation()
    {
        ArchiveOnDisk disk;
        OpenWindow open(disk.path);
        QVERIFY(open.window);
        open.window->actions().action(u"showDocumentInfoPopover:"_s)->trigger();
        QPointer<Popover> info = open.current();
        QVERIFY(qobject_cast<ArchiveInfoPopover *>(info));
        QVERIFY(info->isVisible());
        open.window->actions().action(u"showSortOrderPopover:"_s)->trigger();
        QVERIFY(qobject_cast<SortPopover *>(open.current()));
        // The information popover is made anew, so the sort popover replacing it deletes it.
        QTRY_VERIFY(!info);
        // Beside its tool bar button.
        const QRect button(open.button(u"showSortOrderPopover:"_s).mapToGlobal(QPoint(0, 0)),
                           open.button(u"showSortOrderPopover:"_s).size());
        const QRect frame = open.current()->window()->geometry();
        // The popover may sit below or above the button, depending on the room on screen, but it
        // always touches the button's edge.
        QVERIFY(frame.top() == button.bottom() + 1 || frame.bottom() + 1 == button.top());
    }

    void sortKeysAndDirections_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<bool>("ascending");
        // Nine sort keys, 0 to 8, each in both directions, make 18 rows.
        for (int order = 0; order < 9; ++order) {
            QTest::addRow("key %d, ascending", order) << order << true;
            QTest::addRow("key %d, descending", order) << order << false;
        }
    }
    void sortKeysAndDirections()
    {
        QFETCH(int, order);
        QFETCH(bool, ascending);
        OpenWindow open(m_shared->path);
        QVERIFY(open.window);
        Document &document = open.window->document();
        // Start from the other end of the table, so that every row changes something.
        document.preferences()->setSortOrder(8 - order);
        document.preferences()->setSortKind(!ascending);
        open.window->mainView()->applySortDescriptor();
        // Clearing the change count here means the dirty state checked later comes from the
        // popover's clicks alone.
        document.updateChangeCount(Document::ChangeCleared);
        open.window->actions().action(u"showSortOrderPopover:"_s)->trigger();
        auto *popover = qobject_cast<SortPopover *>(open.current());
        QVERIFY(popover);
        // The popover opens with the starting key's button checked.
        QVERIFY(popover->keyButtons()->button(8 - order)->isChecked());

        QSignalSpy reordered(open.window->mainView(), &MainView::sortDescriptorChanged);
        popover->keyButtons()->button(order)->click();
        // Direction button 1 means ascending and button 0 descending.
        popover->directionButtons()->button(ascending ? 1 : 0)->click();
        QCOMPARE(document.preferences()->sortOrder(), order);
        QCOMPARE(document.preferences()->sortKind(), ascending);
        QTRY_VERIFY(document.isDirty());
        // Two signals are expected, one per click, even for key 4, where the key click picks the
        // key already in use.
        QCOMPARE(reordered.size(), 2);
        QCOMPARE(open.window->mainView()->sortDescriptor(), SortDescriptor::forSortOrder(order, ascending));
        // Clears the dirty state so the window is not left with unsaved changes when cleanup
        // deletes it.
        document.updateChangeCount(Document::ChangeCleared);
    }

    // Results follow each key press; Return shows the chosen record in its group a moment
    // later and closes the popover; reopened, the popover still holds the words.
    void searchByTypingAndReturn()
    {
        ArchiveOnDisk disk;
        OpenWindow open(disk.path);
        QVERIFY(open.window);
        SearchPopoverView *search = open.openSearch();
        QVERIFY(search);
        // Opening the search puts focus in its field, so typing needs no click first.
        QTRY_COMPARE(QApplication::focusWidget(), search->searchField());
        // An empty field lists all three records.
        QCOMPARE(open.resultTitles().size(), 3);
        // Lower-case "kon" matches "Kontoauszug", so matching ignores case. No other title
        // contains it.
        QTest::keyClicks(search->searchField(), u"kon"_s);
        QCOMPARE(open.resultTitles(), QStringList{u"Kontoauszug"_s});
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(search->searchField(), Qt::Key_Backspace);
        QTest::keyClicks(search->searchField(), u"w"_s);
        // After three backspaces empty the field, "w" matches only "Werkstatt".
        QCOMPARE(open.resultTitles(), QStringList{u"Werkstatt"_s});

        QTest::keyClick(search->searchField(), Qt::Key_Return);
        // Right after Return the popover is still shown; it closes only after the delay.
        QVERIFY(search->isVisible());
        QTRY_VERIFY(!search->isVisible());
        // Showing the chosen record switches to its group, "Auto" for "Werkstatt".
        QCOMPARE(open.window->mainViewWidget()->currentGroup()->groupTitle(), u"Auto"_s);
        QCOMPARE(open.selectedTitle(), u"Werkstatt"_s);

        // The reopened popover is the same object with the same words, so the search view is kept
        // between showings.
        QCOMPARE(open.openSearch(), search);
        QCOMPARE(search->searchField()->text(), u"w"_s);
        QCOMPARE(open.resultTitles(), QStringList{u"Werkstatt"_s});
        // Down moves the choice; a click shows the record as Return does.
        QTest::keyClick(search->searchField(), Qt::Key_Backspace);
        QCOMPARE(open.resultTitles().size(), 3);
        // Two Up presses can't go above the first row, so the final Down always leaves row 1
        // current.
        for (const int key : {Qt::Key_Up, Qt::Key_Up, Qt::Key_Down})
            QTest::keyClick(search->searchField(), Qt::Key(key));
        QCOMPARE(search->resultsView()->currentIndex().row(), 1);
        // The search's selected result follows the current row of the results view.
        QCOMPARE(open.window->popovers().search()->selectedResult(), search->resultsModel()->recordAt(1));
        const std::shared_ptr<VelloraDocument> chosen = search->resultsModel()->recordAt(2);
        QTest::mouseClick(search->resultsView()->viewport(), Qt::LeftButton, {},
                          search->resultsView()->visualRect(search->resultsModel()->index(2, 0)).center());
        QTRY_VERIFY(!search->isVisible());
        QCOMPARE(open.selectedTitle(), chosen->title());
    }

    void searchByPeriodAndKind_data()
    {
        QTest::addColumn<bool>("period");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QString>("kind"); // empty: no kind filter
        QTest::addColumn<QStringList>("titles");
        // Empty titles with no filter stand for all three records; the test body fills them in.
        QTest::newRow("everything") << false << QDate() << QDate() << QString() << QStringList{};
        QTest::newRow("January") << true << QDate(2026, 1, 1) << QDate(2026, 1, 31) << QString()
                                 << QStringList{u"Tankquittung"_s};
        // The start falls on the Werkstatt date and the end on the Kontoauszug date, which is at
        // 10:00. An end compared at the day's start would drop Kontoauszug.
        QTest::newRow("the last day counts whole")
            << true << QDate(2026, 2, 24) << QDate(2026, 4, 5) << QString()
            << QStringList{u"Werkstatt"_s, u"Kontoauszug"_s};
        QTest::newRow("PDF only") << false << QDate() << QDate() << u"PDF"_s
                                  << QStringList{u"Tankquittung"_s, u"Kontoauszug"_s};
        // From March only the 80-day record qualifies, and it is also a PDF. Werkstatt is excluded
        // by its date as well as by being a JPEG.
        QTest::newRow("PDF in spring")
            << true << QDate(2026, 3, 1) << QDate(2026, 12, 31) << u"PDF"_s << QStringList{u"Kontoauszug"_s};
        // The end cannot be set before the start: it follows the start.
        QTest::newRow("end before start")
            << true << QDate(2026, 4, 5) << QDate(2026, 1, 1) << QString() << QStringList{u"Kontoauszug"_s};
    }
    void searchByPeriodAndKind()
    {
        QFETCH(bool, period);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(QString, kind);
        QFETCH(QStringList, titles);
        OpenWindow open(m_shared->path);
        QVERIFY(open.window);
        SearchPopoverView *search = open.openSearch();
        QVERIFY(search);
        // Without a filter the period spans every document date.
        QCOMPARE(search->startDateEdit()->date(), QDate(2026, 1, 15));
        QCOMPARE(search->endDateEdit()->date(), QDate(2026, 4, 5));
        // The three records use two distinct kinds, PDF and JPEG.
        QCOMPARE(search->kindChoice()->count(), 2);
        if (period) {
            search->periodBox()->setChecked(true);
            search->startDateEdit()->setDate(start);
            search->endDateEdit()->setDate(end);
            // Whatever order the dates are set in, the end never ends up before the start.
            QVERIFY(!(search->endDateEdit()->date() < search->startDateEdit()->date()));
        }
        if (!kind.isEmpty()) {
            search->kindBox()->setChecked(true);
            search->kindChoice()->setCurrentText(kind);
        }
        QStringList found = open.resultTitles();
        QStringList expected = titles.isEmpty() && !period && kind.isEmpty()
                                   ? QStringList{u"Tankquittung"_s, u"Werkstatt"_s, u"Kontoauszug"_s}
                                   : titles;
        // Both lists are sorted because the results model's row order is not part of what this
        // table checks.
        found.sort();
        expected.sort();
        QCOMPARE(found, expected);
    }

    // A result whose group went meanwhile selects nothing, and the popover closes.
    void resultOfADeletedGroup()
    {
        ArchiveOnDisk disk;
        OpenWindow open(disk.path);
        QVERIFY(open.window);
        SearchPopoverView *search = open.openSearch();
        QVERIFY(search);
        QTest::keyClicks(search->searchField(), u"konto"_s);
        QCOMPARE(open.resultTitles(), QStringList{u"Kontoauszug"_s});
        Document &document = open.window->document();
        // Keeps only the first group, "Auto", so the found "Kontoauszug" no longer has a group.
        document.container()->setGroups({document.container()->groups().first()});
        open.window->mainViewWidget()->rearrangeGroups();
        open.window->selectGroupRow(0);
        // Clearing the selection ensures that any selected title afterwards could only come from
        // the search result.
        open.window->mainViewWidget()->clearDocumentSelection();
        QTest::keyClick(search->searchField(), Qt::Key_Return);
        QTRY_VERIFY(!search->isVisible());
        QCOMPARE(open.selectedTitle(), QString());
        QCOMPARE(open.window->mainViewWidget()->currentGroup()->groupTitle(), u"Auto"_s);
        // The group change made the document dirty; clearing it lets cleanup delete the window
        // without pending changes.
        document.updateChangeCount(Document::ChangeCleared);
    }

    // The log export: the information closes, the busy view shows the progress up to the end,
    // then the save panel asks, and the PDF lands where chosen; a failed write says so.
    void logExportFromTheInformation_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("written");
        QTest::newRow("saved") << u"Log.pdf"_s << true;
        // The subfolder does not exist under the archive's folder, so writing the PDF there fails.
        QTest::newRow("folder missing") << u"missing/Log.pdf"_s << false;
    }
    void logExportFromTheInformation()
    {
        QFETCH(QString, location);
        QFETCH(bool, written);
        ArchiveOnDisk disk;
        OpenWindow open(disk.path);
        QVERIFY(open.window);
        // Enough entries for three pages and more.
        const std::shared_ptr<VelloraDocument> record = open.window->document().allDocuments().first();
        for (int i = 0; i < 40; ++i)
            createLogObjectForDocument(open.window->document(), *record, AuditLogCreated);
        const QString target = disk.archive.dir.filePath(location);
        // The fake presenter answers the save panel with this path.
        open.presenter.fileAnswers = {{target}};

        open.window->actions().action(u"showDocumentInfoPopover:"_s)->trigger();
        auto *popover = qobject_cast<ArchiveInfoPopover *>(open.current());
        QVERIFY(popover);
        QSignalSpy finished(&open.window->popovers(), &ArchivePopovers::logExportFinished);
        auto *bar = open.window->mainViewWidget()->findChild<QProgressBar *>(u"busyProgress"_s);
        QList<int> values;
        // Every progress value is collected so the test can check that the bar only moves forward
        // and ends full.
        connect(bar, &QProgressBar::valueChanged, this, [&values](int value) { values << value; });
        popover->exportLogButton()->click();
        // Clicking export closes the information popover at once, before any work is done.
        QCOMPARE(open.current(), nullptr);
        QVERIFY(open.window->mainViewWidget()->isBusy());
        // Saving the archive stays disabled while the main view is busy exporting.
        QVERIFY(!open.window->actions().action(u"saveArchive"_s)->isEnabled());
        QVERIFY(finished.wait(15000));
        QVERIFY(!open.window->mainViewWidget()->isBusy());
        QVERIFY(open.window->actions().action(u"saveArchive"_s)->isEnabled());
        QVERIFY(std::is_sorted(values.cbegin(), values.cend()));
        QCOMPARE(values.last(), bar->maximum());

        // Exactly one save panel is asked for, titled and named with the same localized string and
        // limited to pdf.
        QCOMPARE(open.presenter.fileRequests.size(), 1);
        QCOMPARE(open.presenter.fileRequests.at(0).title, localizedString(u"COMPLETE_LOG"_s));
        QCOMPARE(open.presenter.fileRequests.at(0).proposedName, localizedString(u"COMPLETE_LOG"_s));
        QCOMPARE(open.presenter.fileRequests.at(0).fileType, u"pdf"_s);
        QCOMPARE(finished.at(0).at(0).value<LogExportResult>(),
                 written ? LogExportResult::Saved : LogExportResult::WriteFailed);
        if (!written) {
            // A failed write shows one alert whose text starts with the localized failure message.
            QCOMPARE(open.presenter.alerts.size(), 1);
            QVERIFY(
                open.presenter.alerts.at(0).text.startsWith(localizedString(u"LOG_EXPORT_WRITE_FAILED"_s)));
            return;
        }
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const auto pdf = readPdf(file.readAll());
        QVERIFY(pdf);
        const int pages = pdf->numPages();
        QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
        // pageText takes a zero-based index, so index 1 is page two, whose footer reads "2/N | "
        // with N the page count.
        QVERIFY(pageText(*pdf, 1).contains(u"2/%1 | "_s.arg(pages)));
        open.window->document().updateChangeCount(Document::ChangeCleared);
    }

private:
    // Reads and decodes the database file, overwrites its companyString and writes it back
    // re-encoded, so the seal no longer matches at the next opening. Returns false if the file
    // can't be read, decoded or written, or if nothing is written.
    static bool editDatabaseSeal(const QString &path)
    {
        QFile file(path + u"/Vellora.vlrdb"_s);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        std::optional<DatabaseFile> database = decodeDatabaseFile(file.readAll(), nullptr);
        file.close();
        if (!database)
            return false;
        database->companyString = QString(32, u'0');
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               file.write(encodeDatabaseFile(*database, nullptr)) > 0;
    }
};

QTEST_MAIN(TestPopovers)
#include "tst_popovers.moc"
