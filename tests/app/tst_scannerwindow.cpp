/*
 * Drives the scanner window of an open archive end to end against a test scanner backend.
 * OpenArchive saves an empty archive titled "Büro", opens it through the application controller
 * and waits until its main view has loaded. addSelectedGroup then gives it one selected group,
 * which the scan command needs. Each test builds a TestBackend set up for one situation (a working
 * device, a jam, no device, a slow read), opens the scanner through the window's action, and
 * checks the window, the service's signals, the remembered settings and the group's records. Scans
 * land as PDF files in ~/Pictures, and cleanup clears every window, that folder and the remembered
 * scanner between tests.
 */
#include "../platform/scanner/testbackend.h"
#include "app/application/velloraapplication.h"
#include "app/archivewindow/archiveactions.h"
#include "app/archivewindow/archivewindow.h"
#include "app/archivewindow/mainviewwidget.h"
#include "app/popovers/helpbutton.h"
#include "app/scanner/scannerwindow.h"
#include "fakedialogpresenter.h"
#include "localize/localizedstring.h"
#include "model/velloracontainer.h"
#include "model/velloradocument.h"
#include "model/velloragroup.h"
#include "package/document.h"
#include "platform/scanner/scannerservice.h"
#include "platform/scanner/scansettingsstore.h"
#include "platform/system/usersettings.h"
#include "shell/applicationcontroller.h"
#include "values/helptext.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The folder the scans are written to, matching the "~/Pictures" download location that
// scanGoesIntoTheSelectedGroup reads from the user settings.
QString picturesFolder()
{
    return QDir::home().filePath(u"Pictures"_s);
}

// PDF names still lying in the scans folder, used to check that an archived or abandoned scan
// leaves no file behind.
QStringList scansLeft()
{
    return QDir(picturesFolder()).entryList({u"*.pdf"_s}, QDir::Files);
}

// A saved archive titled "Büro" open in its window, with one group selected.
struct OpenArchive
{
    FakeDialogPresenter presenter;
    VelloraApplication application;
    // Stays null when saving, opening or activating fails, so every test checks it before going
    // on.
    ArchiveWindow *window = nullptr;
    // Set only by addSelectedGroup; the tests count its documents to see what a scan archived.
    std::shared_ptr<VelloraGroup> group;

    explicit OpenArchive(const QString &path)
    {
        {
            Document document;
            document.windowControllerDidLoadNib(nullptr);
            // This title is what the scanner heading shows in parentheses.
            document.container()->setContainerTitle(u"Büro"_s);
            QString error;
            // The Document is destroyed at the end of this block, before the saved file is opened
            // again from disk. If saving fails, the constructor returns with window still null.
            if (!document.saveToURL(path, &error))
                return;
        }
        // Exactly one archive window is expected afterwards; any other count leaves window null.
        application.controller().openDocumentAtPath(path, ApplicationController::Presentation::Alert);
        const QList<ArchiveWindow *> windows = application.windows();
        if (windows.size() != 1)
            return;
        window = windows.first();
        window->activateWindow();
        // Waits up to 10 s each for activation and for the main view to load. A window that misses
        // either counts as a failed open.
        if (!QTest::qWaitForWindowActive(window) ||
            !QTest::qWaitFor([this] { return window->document().isMainViewLoaded(); }, 10000))
            window = nullptr;
    }

    // The scan command's enabled state follows the group selection: it stays disabled until
    // addSelectedGroup has run and updateActions has been called.
    QAction *scanCommand() const { return window->actions().action(u"showScannerSheet:"_s); }

    void addSelectedGroup()
    {
        group = VelloraGroup::create();
        group->setGroupTitle(u"Rechnungen"_s);
        // The group is parented to the container and made its only group. rearrangeGroups then
        // makes the main view list it, so row 0 is this group when it is selected.
        group->setParent(window->document().container().get());
        window->document().container()->setGroups({group});
        window->mainViewWidget()->rearrangeGroups();
        window->selectGroupRow(0);
        // Without this call the scan command keeps the state it had before the selection.
        window->updateActions();
    }

    // Opens the scanner window and waits until the test backend's device is ready to scan.
    ScannerWindow *openScannerReady() const
    {
        // scannerWindow() gives the window this trigger opened. The scan button is enabled only
        // once the backend's device is ready, so the wait stands for "ready to scan". The result
        // is null after 10 s.
        scanCommand()->trigger();
        ScannerWindow *scanner = window->scannerWindow();
        if (!scanner ||
            !QTest::qWaitFor([scanner] { return button(scanner, u"scannerScanButton"_s)->isEnabled(); },
                             10000))
            return nullptr;
        return scanner;
    }

    // Looks the button up by object name; the tests use the result without a null check.
    static QPushButton *button(const ScannerWindow *scanner, const QString &name)
    {
        return scanner->findChild<QPushButton *>(name);
    }
};

} // namespace

class TestScannerWindow : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_folder;

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("VELLORA_TIME_SCALE", "0.01");
        QVERIFY(m_folder.isValid());
    }

    void cleanup()
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            delete widget;
        // Removes whatever scan files a test left, so scansLeft() starts empty.
        QDir(picturesFolder()).removeRecursively();
        // Each test starts without a remembered scanner.
        userSettings()->remove(u"scanner"_s);
    }

    void scanGoesIntoTheSelectedGroup()
    {
        // Default backend options: the device list ends up with two entries, and test:0 is
        // preselected.
        TestBackend backend;
        OpenArchive archive(m_folder.filePath(u"scan.vlrdoc"_s));
        QVERIFY(archive.window);
        archive.window->updateActions();
        // Checked before any group exists: with nothing selected, scanning is not offered.
        QVERIFY(!archive.scanCommand()->isEnabled());
        archive.addSelectedGroup();
        QVERIFY(archive.scanCommand()->isEnabled());

        ScannerWindow *scanner = archive.openScannerReady();
        QVERIFY(scanner);
        QVERIFY(scanner->isVisible());
        QCOMPARE(scanner->findChild<QLabel *>(u"scannerHeading"_s)->text(),
                 u"%1 (Büro)"_s.arg(localizedString(u"Scanner"_s)));
        auto *title = scanner->findChild<QLineEdit *>(u"scannerDocumentTitle"_s);
        QCOMPARE(title->text(), localizedString(u"Untitled"_s));
        QCOMPARE(userSettings()->value(u"IK_Scanner_downloadURL"_s).toString(), u"~/Pictures"_s);
        auto *devices = scanner->findChild<QComboBox *>(u"scannerDevices"_s);
        QCOMPARE(devices->count(), 2);
        QCOMPARE(devices->currentData().toString(), u"test:0"_s);

        title->setText(u"Stromrechnung"_s);
        auto *resolution = scanner->findChild<QComboBox *>(u"scannerResolution"_s);
        // Chooses the resolution by its item data. If 100 were missing, findData would give -1,
        // and the comparison on the next line would catch it.
        resolution->setCurrentIndex(resolution->findData(100));
        QCOMPARE(resolution->currentData().toInt(), 100);
        // The spy is attached before the click so that the finishing signal cannot be missed.
        QSignalSpy finished(&scanner->service(), &ScannerService::scanFinished);
        QTest::mouseClick(OpenArchive::button(scanner, u"scannerScanButton"_s), Qt::LeftButton);
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.size(), 1);
        // The scan file is named after the title field plus ".pdf", placed in the scans folder.
        QCOMPARE(finished.at(0).at(0).toString(), QDir(picturesFolder()).filePath(u"Stromrechnung.pdf"_s));
        // After a successful scan the window hides itself and remembers the device and the
        // resolution for the next opening.
        QVERIFY(!scanner->isVisible());
        QCOMPARE(lastScanSettings().device, u"test:0"_s);
        QCOMPARE(lastScanSettings().resolution, 100);

        // The archive keeps the scan as one record of the selected group; the scanned file goes.
        QTRY_COMPARE_WITH_TIMEOUT(archive.group->documentCount(), 1, 20000);
        // The record takes the title without the file extension.
        QCOMPARE(archive.group->documents().first()->name(), u"Stromrechnung"_s);
        // Polls until the scanned file has been removed from the folder after archiving.
        QTRY_VERIFY_WITH_TIMEOUT(scansLeft().isEmpty(), 20000);

        // Opening again shows the same window, with a new untitled document and the last settings.
        QCOMPARE(archive.openScannerReady(), scanner);
        QVERIFY(scanner->isVisible());
        QCOMPARE(title->text(), localizedString(u"Untitled"_s));
        QCOMPARE(devices->currentData().toString(), u"test:0"_s);
        QCOMPARE(resolution->currentData().toInt(), 100);
    }

    void deviceErrorIsShownAndNothingArchived()
    {
        // The backend reports the SANE jammed status when reading, so the scan fails after it has
        // started.
        TestBackend backend({{"read-status-code", "\"SANE_STATUS_JAMMED\""}});
        OpenArchive archive(m_folder.filePath(u"jam.vlrdoc"_s));
        QVERIFY(archive.window);
        archive.addSelectedGroup();
        ScannerWindow *scanner = archive.openScannerReady();
        QVERIFY(scanner);
        QSignalSpy failed(&scanner->service(), &ScannerService::failed);
        QTest::mouseClick(OpenArchive::button(scanner, u"scannerScanButton"_s), Qt::LeftButton);
        QVERIFY(failed.wait(10000));
        // The status label shows the localised jam message. The window stays open and the scan
        // button comes back, so the user can retry. Nothing is archived and no file is left.
        QCOMPARE(scanner->findChild<QLabel *>(u"scannerStatus"_s)->text(),
                 localizedString(u"SCANNER_ERROR_JAMMED"_s));
        QVERIFY(scanner->isVisible());
        QTRY_VERIFY(OpenArchive::button(scanner, u"scannerScanButton"_s)->isEnabled());
        QCOMPARE(archive.group->documentCount(), 0);
        QVERIFY(scansLeft().isEmpty());
    }

    void noScannerGivesAHint()
    {
        // With `false` as its second argument, the backend offers no device, so the window has to
        // report that none was found.
        TestBackend backend({}, false);
        OpenArchive archive(m_folder.filePath(u"none.vlrdoc"_s));
        QVERIFY(archive.window);
        archive.addSelectedGroup();
        archive.scanCommand()->trigger();
        ScannerWindow *scanner = archive.window->scannerWindow();
        QVERIFY(scanner);
        // Polls because the status label only changes once the device search has ended.
        QTRY_COMPARE(scanner->findChild<QLabel *>(u"scannerStatus"_s)->text(),
                     localizedString(u"SCANNER_NONE_FOUND"_s));
        QVERIFY(!OpenArchive::button(scanner, u"scannerScanButton"_s)->isEnabled());
        // Without a scanner the window's help is where the user turns next.
        auto *help = scanner->findChild<HelpButton *>();
        QVERIFY(help);
        // The help button carries the scanner help tag, so it opens the scanner's help topic.
        QCOMPARE(help->tag(), int(ScannerHelpTag));
    }

    void closingTheArchiveWindowStopsTheScan()
    {
        // Delayed reads keep the scan running long enough for the archive window to be closed in
        // the middle of it.
        TestBackend backend({{"read-delay", "true"},
                             {"read-delay-duration", "20000"},
                             {"read-limit", "true"},
                             {"read-limit-size", "2048"}});
        OpenArchive archive(m_folder.filePath(u"closing.vlrdoc"_s));
        QVERIFY(archive.window);
        archive.addSelectedGroup();
        ScannerWindow *scanner = archive.openScannerReady();
        QVERIFY(scanner);
        QSignalSpy progress(&scanner->service(), &ScannerService::progress);
        QTest::mouseClick(OpenArchive::button(scanner, u"scannerScanButton"_s), Qt::LeftButton);
        // After the first progress signal a partial PDF exists. Deleting the archive window has to
        // stop the scan and remove that file, and this is checked at once, without waiting.
        QVERIFY(progress.wait(10000));
        QCOMPARE(scansLeft().size(), 1);
        delete archive.window;
        QVERIFY(scansLeft().isEmpty());
    }
};

QTEST_MAIN(TestScannerWindow)
#include "tst_scannerwindow.moc"
