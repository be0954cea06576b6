/*
 * Drives the archive window through a started application whose alerts and file panels a
 * FakeDialogPresenter answers. The cases check when the archive commands enable, how saving and
 * closing write the package, how the close and open prompts are answered, moving a group by
 * keyboard, and retitling of the menus. Each case builds its own Started or application, so a
 * window lives only as long as its case. cleanup then deletes every top-level widget left over and
 * empties the recent-archives list. What reached the disk is read back through a separate
 * read-only Document, never through the window's own.
 */
#include "../package/databaseedit.h"
#include "app/application/velloraapplication.h"
#include "app/archivewindow/archiveactions.h"
#include "app/archivewindow/archivewindow.h"
#include "app/archivewindow/mainviewwidget.h"
#include "app/archivewindow/welcomeview.h"
#include "fakedialogpresenter.h"
#include "localize/localizationdictionary.h"
#include "localize/localizedstring.h"
#include "manage/commandtable.h"
#include "model/velloracontainer.h"
#include "model/velloragroup.h"
#include "package/document.h"
#include "platform/system/hostidentity.h"
#include "shell/applicationcontroller.h"
#include "startedapplication.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// What a fresh read-only Document finds in a package on disk; when the read fails every field
// keeps its default, so readable false makes the other fields meaningless.
struct StoredState
{
    bool readable = false;
    bool isAlreadyOpen = false;
    QString host;
    QString title;
};

// Reads the package with a read-only Document; an absent host becomes an empty string, which is
// what the save case compares against QString().
StoredState stored(const QString &path)
{
    Document document;
    document.setReadOnly(true);
    DocumentError error;
    if (!document.readFromURL(path, u"Vellora Document"_s, &error))
        return {};
    return {true, document.isAlreadyOpen(), document.host().value_or(QString()),
            document.container()->containerTitle()};
}

// Makes an archive on disk with no window at all: the nib hook is called with a null window before
// the container is touched, then the container gets its title and the document is saved to path,
// answering the save's success.
bool makeArchive(const QString &path, const QString &title)
{
    Document document;
    document.windowControllerDidLoadNib(nullptr);
    document.container()->setContainerTitle(title);
    QString error;
    return document.saveToURL(path, &error);
}

} // namespace

class TestArchiveWindow : public QObject
{
    Q_OBJECT

private:
    // Shared by every case, so packages saved by different cases land in one folder and need
    // distinct names, as the Elsewhere%1 paths give them.
    QTemporaryDir m_folder;

private Q_SLOTS:
    void initTestCase()
    {
        // Set once before any application exists, so it is in the environment of every application
        // the cases create.
        qputenv("VELLORA_TIME_SCALE", "0.01");
        QVERIFY(m_folder.isValid());
    }

    // Runs after each case: deleting the top-level widgets removes windows a failed case left
    // open, and clearing the recent list keeps the exact paths() comparison in the save case true.
    void cleanup()
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            delete widget;
        RecentArchives().clear();
    }

    // Before the main view has loaded, archiveCommands holds exactly the eleven menu commands and
    // all are off while new, open, save and quit are on; once mainViewLoaded fires, creating
    // groups is on but commands needing a selected group stay off.
    void commandsWaitForTheMainView()
    {
        Started started;
        ArchiveWindow *window = started.window;
        QVERIFY(window);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));

        const QHash<QString, QAction *> &commands = window->actions().archiveCommands();
        const QStringList inMenus{u"mainViewNewGroupAction:"_s,
                                  u"mainViewNewFolderGroupAction:"_s,
                                  u"mainViewEditGroupAction:"_s,
                                  u"mainViewDeleteGroupAction:"_s,
                                  u"mainViewExportGroupAction:"_s,
                                  u"mainViewNewDocumentAction:"_s,
                                  u"mainViewNewBatchDocumentsAction:"_s,
                                  u"mainViewEditDocumentAction:"_s,
                                  u"mainViewDeleteDocumentAction:"_s,
                                  u"mainViewCreateFileCopyAction:"_s,
                                  u"exportDocument:"_s};
        // QHash keys come in no fixed order, so both lists are sorted before comparing.
        QStringList names = commands.keys();
        names.sort();
        QStringList expected = inMenus;
        expected.sort();
        QCOMPARE(names, expected);
        for (QAction *action : commands)
            QVERIFY2(!action->isEnabled(), qPrintable(action->objectName()));
        for (const QString &always :
             {u"newArchive"_s, u"openArchive"_s, u"saveArchive"_s, u"terminateByHand:"_s})
            QVERIFY(window->actions().action(always)->isEnabled());
        // A disabled command does nothing, from its shortcut either.
        QTest::keyClick(window, Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
        // The key press must not have added a group while its command was disabled.
        QCOMPARE(window->document().container()->groups().size(), 0);

        // The spy is attached only after the checks above; QTRY_VERIFY runs the event loop until
        // the deferred load emits once.
        QSignalSpy loaded(window, &ArchiveWindow::mainViewLoaded);
        QTRY_VERIFY(loaded.size() == 1);
        QVERIFY(window->findChild<WelcomeView *>() == nullptr);
        QVERIFY(window->document().isMainViewLoaded());
        QVERIFY(commands.value(u"mainViewNewGroupAction:"_s)->isEnabled());
        QVERIFY(commands.value(u"mainViewNewFolderGroupAction:"_s)->isEnabled());
        for (const QString &needsGroup : {u"mainViewEditGroupAction:"_s, u"mainViewNewDocumentAction:"_s,
                                          u"mainViewEditDocumentAction:"_s, u"exportDocument:"_s})
            QVERIFY2(!commands.value(needsGroup)->isEnabled(), qPrintable(needsGroup));
        // Every command, not just the ones named above, must agree with the shared rule for this
        // document and main view.
        for (auto it = commands.cbegin(); it != commands.cend(); ++it)
            QCOMPARE(it.value()->isEnabled(),
                     isArchiveCommandEnabled(it.key(), window->document(), window->mainView()));
    }

    // A new archive has no path, so saveArchive asks the presenter for one; the proposed name
    // comes from the container title, and the saved package gets the .vlrdoc suffix, as the recent
    // list shows. After closing, the package on disk must read as not open, with no host.
    void savingAndClosingWritesTheArchiveAsNoLongerOpen()
    {
        Started started;
        FakeDialogPresenter &presenter = started.presenter;
        ArchiveWindow *window = started.window;
        QVERIFY(window);
        QTRY_VERIFY(window->document().isMainViewLoaded());

        window->document().container()->setContainerTitle(u"Belege"_s);
        window->document().updateChangeCount(Document::ChangeDone);
        QVERIFY(window->isWindowModified());
        // The title keeps the [*] placeholder; only the modified flag decides whether it shows.
        QVERIFY(window->windowTitle().startsWith(u"Belege[*]"_s));

        const QString path = m_folder.filePath(u"Belege"_s);
        presenter.fileAnswers = {{path}};
        window->actions().action(u"saveArchive"_s)->trigger();
        QCOMPARE(presenter.fileRequests.size(), 1);
        QCOMPARE(presenter.fileRequests.first().proposedName, u"Belege"_s);
        QVERIFY(!window->isWindowModified());
        QVERIFY(window->windowTitle().startsWith(u"Belege[*]"_s));
        QCOMPARE(RecentArchives().paths(), QStringList{path + u".vlrdoc"_s});

        // close() does not destroy the window at once: it still exists right after the call and is
        // gone only after the event loop has run.
        QPointer<ArchiveWindow> watched(window);
        window->close();
        QVERIFY(watched);
        QTRY_VERIFY(!watched);
        const StoredState state = stored(path + u".vlrdoc"_s);
        QVERIFY(state.readable);
        QVERIFY(!state.isAlreadyOpen);
        QCOMPARE(state.host, QString());
        QCOMPARE(state.title, u"Belege"_s);
        QVERIFY(presenter.alerts.isEmpty());
    }

    // A folder already sitting at the chosen package path gives one alert; the document takes no
    // path and the folder stays empty.
    void aSaveIsNeverMadeOverAnExistingFolder()
    {
        Started started;
        FakeDialogPresenter &presenter = started.presenter;
        ArchiveWindow *window = started.window;
        QVERIFY(window);
        const QString taken = m_folder.filePath(u"Taken.vlrdoc"_s);
        QVERIFY(QDir().mkpath(taken));
        presenter.fileAnswers = {{taken}};
        window->actions().action(u"saveArchive"_s)->trigger();
        QCOMPARE(presenter.alerts.size(), 1);
        QVERIFY(window->document().packagePath().isEmpty());
        QVERIFY(QDir(taken).isEmpty());
    }

    void closingAChangedNewArchiveAsks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        // The second button means don't save and closes; the button after it means cancel and
        // keeps the window.
        QTest::newRow("don't save") << int(AlertSecondButtonReturn) << true;
        QTest::newRow("cancel") << int(AlertSecondButtonReturn + 1) << false;
    }

    void closingAChangedNewArchiveAsks()
    {
        QFETCH(int, answer);
        QFETCH(bool, closes);
        Started started;
        FakeDialogPresenter &presenter = started.presenter;
        QPointer<ArchiveWindow> window = started.window;
        QVERIFY(window);
        window->document().updateChangeCount(Document::ChangeDone);
        presenter.alertAnswers = {answer};
        window->close();
        QCOMPARE(presenter.alerts.size(), 1);
        QTRY_COMPARE(window.isNull(), closes);
        // The extra wait shows the result lasts, so a cancelled close does not close later.
        QTest::qWait(50);
        QCOMPARE(window.isNull(), closes);
    }

    // Closing while the welcome phase is still running must end with no windows left, even after
    // its delays would have passed.
    void aWindowClosedDuringItsStartLeavesNothingRunning()
    {
        Started started;
        QPointer<ArchiveWindow> window = started.window;
        QVERIFY(window);
        window->close();
        QTRY_VERIFY(window.isNull());
        // The welcome phase's delays were the window's; none may fire now.
        QTest::qWait(200);
        QVERIFY(started.application.windows().isEmpty());
    }

    void theOpenCheckAsksBeforeTheWindowExists_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("opens");
        QTest::newRow("quit") << int(AlertFirstButtonReturn) << false;
        QTest::newRow("continue") << int(AlertSecondButtonReturn) << true;
    }

    // A package marked open on another host is checked before any window exists: the first answer
    // quits, leaving no document, no window and the stored host unchanged; the second opens it and
    // takes the host over for this machine.
    void theOpenCheckAsksBeforeTheWindowExists()
    {
        QFETCH(int, answer);
        QFETCH(bool, opens);
        // The answer goes into the file name so the two rows don't share one package in the common
        // folder.
        const QString path = m_folder.filePath(u"Elsewhere%1.vlrdoc"_s.arg(answer));
        QVERIFY(makeArchive(path, u"Elsewhere"_s));
        QVERIFY(editDatabase(path, [](DatabaseFile &database) {
            database.isAlreadyOpen = true;
            database.host = u"buero-pc"_s;
        }));
        FakeDialogPresenter presenter;
        VelloraApplication application;
        // The spy is attached before the call because quitting is expected to come later, which
        // QTRY_COMPARE waits for.
        QSignalSpy quitting(&application, &VelloraApplication::quitting);
        presenter.alertAnswers = {answer};
        Document *document =
            application.controller().openDocumentAtPath(path, ApplicationController::Presentation::Alert);
        QCOMPARE(document != nullptr, opens);
        QCOMPARE(application.windows().size(), opens ? 1 : 0);
        // Asked once, before any window: the refusal itself is no further alert.
        QCOMPARE(presenter.alerts.size(), 1);
        if (opens) {
            QCOMPARE(document->host(), currentHostText());
        } else {
            QTRY_COMPARE(quitting.size(), 1);
            QCOMPARE(stored(path).host, u"buero-pc"_s);
        }
    }

    // The keyboard's route for dragging a group: the selected group moves one place, and the
    // command waits for a selected group.
    void groupsMoveByKeyboard()
    {
        Started started;
        ArchiveWindow *window = started.window;
        QVERIFY(window);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTRY_VERIFY(window->document().isMainViewLoaded());
        // The groups are built by hand with the container as parent; setGroups stores them and
        // rearrangeGroups makes the view show them.
        VelloraGroupList groups;
        for (const QString &title : {u"Bank"_s, u"Reisen"_s, u"Steuer"_s}) {
            auto group = VelloraGroup::create();
            group->setGroupTitle(title);
            group->setParent(window->document().container().get());
            groups.append(group);
        }
        window->document().container()->setGroups(groups);
        window->mainViewWidget()->rearrangeGroups();
        QAction *down = window->actions().action(u"moveGroupDown"_s);
        // The enabled state is recomputed only through updateActions, so it is called after each
        // selection change; with no selected group moving down is off.
        window->updateActions();
        QVERIFY(!down->isEnabled());

        window->selectGroupRow(0);
        window->updateActions();
        QVERIFY(down->isEnabled());
        down->trigger();
        QStringList titles;
        for (const auto &group : window->document().allGroups())
            titles.append(group->groupTitle());
        // Bank at row 0 swaps with Reisen, and the selection follows it to row 1.
        QCOMPARE(titles, (QStringList{u"Reisen"_s, u"Bank"_s, u"Steuer"_s}));
        QCOMPARE(window->selectedGroupRow(), std::optional<qint64>(1));
        window->document().updateChangeCount(Document::ChangeAutosaved);
    }

    // Replaces the shared dictionary's table, emits HALVYNLINGUETTESTNF, and expects the file menu
    // and quit action of the already built window to take the new texts. The original table is
    // then put back, because the dictionary is shared by the whole process.
    void menusFollowTheDictionary()
    {
        Started started;
        ArchiveWindow *window = started.window;
        QVERIFY(window);
        QMenu *file = window->menuBar()->findChild<QMenu *>(u"fileMenu"_s);
        QVERIFY(file);
        QAction *quit = window->actions().action(u"terminateByHand:"_s);
        KVLocalizationDictionary *dictionary = KVLocalizationDictionary::sharedLocalizationDictionary();
        const LocalizationTable original = dictionary->localizationDictionary();
        QCOMPARE(file->title(), localizedString(u"MENU_FILE"_s));

        LocalizationTable changed = original;
        changed.insert(u"MENU_FILE"_s, u"F&ichier"_s);
        changed.insert(u"MENU_QUIT"_s, u"&Quitter"_s);
        dictionary->setLocalizationDictionary(changed);
        Q_EMIT dictionary->HALVYNLINGUETTESTNF();
        QCOMPARE(file->title(), u"F&ichier"_s);
        QCOMPARE(quit->text(), u"&Quitter"_s);

        dictionary->setLocalizationDictionary(original);
        Q_EMIT dictionary->HALVYNLINGUETTESTNF();
        QCOMPARE(file->title(), localizedString(u"MENU_FILE"_s));
    }
};

// QTEST_MAIN creates the QApplication and runs the slots in order; the moc include is needed
// because the Q_OBJECT class lives in this .cpp.
QTEST_MAIN(TestArchiveWindow)
#include "tst_archivewindow.moc"
