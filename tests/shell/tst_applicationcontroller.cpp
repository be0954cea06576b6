#include "fakeapplicationui.h"
#include "model/velloracontainer.h"
#include "model/velloragroup.h"
#include "shell/applicationcontroller.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A saved archive at `path` that no one holds open.
bool makeArchive(const QString &path, const QString &title)
{
    // The FakeUi and Document are destroyed on return, so the saved archive is held open by no
    // one. The result is the save's success.
    FakeUi ui;
    Document document;
    document.windowControllerDidLoadNib(&ui);
    document.container()->setContainerTitle(title);
    QString error;
    return document.saveToURL(path, &error);
}

struct StoredMarker
{
    bool isAlreadyOpen = false;
    QString title;
};

// Reads read-only and reports the stored marker and title. A failed read returns the default of
// false and an empty title, so a check that needs the read to succeed also compares the title.
StoredMarker storedMarker(const QString &path)
{
    Document document;
    document.setReadOnly(true);
    DocumentError error;
    if (!document.readFromURL(path, u"Vellora Document"_s, &error))
        return {};
    return {document.isAlreadyOpen(), document.container()->containerTitle()};
}

} // namespace

class TestApplicationController : public QObject
{
    Q_OBJECT

private:
    // A and B live here for the whole run, so a test that changes an archive on disk restores it
    // before ending.
    QTemporaryDir m_folder;

    QString archivePath(const QString &name) const { return m_folder.filePath(name + u".vlrdoc"_s); }

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("VELLORA_TIME_SCALE", "0.001");
        QVERIFY(m_folder.isValid());
        QVERIFY(makeArchive(archivePath(u"A"_s), u"A"_s));
        QVERIFY(makeArchive(archivePath(u"B"_s), u"B"_s));
    }

    void init() { RecentArchives().clear(); }

    void launchChoosesWhatToShow_data()
    {
        QTest::addColumn<QStringList>("recent");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("shownTitles");

        // An untitled archive has an empty package path, which the test maps to this null string.
        const QString untitled;
        QTest::newRow("no recent archive: a new one")
            << QStringList{} << QStringList{} << QStringList{untitled};
        QTest::newRow("the most recent reopens, no new one")
            << QStringList{archivePath(u"B"_s), archivePath(u"A"_s)} << QStringList{} << QStringList{u"B"_s};
        QTest::newRow("a recent archive that is gone: a new one instead")
            << QStringList{archivePath(u"Gone"_s)} << QStringList{} << QStringList{untitled};
        QTest::newRow("a handed-over archive instead of the recent one")
            << QStringList{archivePath(u"B"_s)} << QStringList{archivePath(u"A"_s)} << QStringList{u"A"_s};
        QTest::newRow("a file of another kind is not opened")
            << QStringList{} << QStringList{m_folder.filePath(u"note.txt"_s)} << QStringList{untitled};
        QTest::newRow("a link opens the most recent archive")
            << QStringList{archivePath(u"A"_s)} << QStringList{u"vellora://PREFERENCES"_s}
            << QStringList{u"A"_s};
        // Both arguments name the same file, one through "/./", so only one window must result.
        QTest::newRow("the same archive twice opens once")
            << QStringList{} << QStringList{archivePath(u"A"_s), m_folder.path() + u"/./A.vlrdoc"_s}
            << QStringList{u"A"_s};
    }

    void launchChoosesWhatToShow()
    {
        QFETCH(QStringList, recent);
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, shownTitles);

        // Entries are added from last to first, so the row's first path is the one added last, the
        // most recent.
        for (auto it = recent.crbegin(); it != recent.crend(); ++it)
            RecentArchives().add(*it);
        FakeApplicationUi ui;
        ApplicationController controller(ui);
        controller.start(arguments);

        QStringList titles;
        for (const auto &archive : ui.archives)
            titles.append(archive->packagePath().isEmpty() ? QString()
                                                           : archive->container()->containerTitle());
        QCOMPARE(titles, shownTitles);
        QVERIFY(ui.alerts.isEmpty());
        for (const auto &archive : ui.archives)
            archive->updateChangeCount(Document::ChangeAutosaved);
        ui.archives.clear();
    }

    void afterLaunchNewAlwaysMakesAnUntitledArchive()
    {
        RecentArchives().add(archivePath(u"A"_s));
        FakeApplicationUi ui;
        ApplicationController controller(ui);
        controller.start({});
        // After A was reopened at launch, a later newDocument still adds an untitled archive,
        // giving two.
        QVERIFY(controller.applicationShouldOpenUntitledFile());
        controller.newDocument();
        QCOMPARE(ui.archives.size(), 2u);
        QVERIFY(ui.archives.at(1)->packagePath().isEmpty());
    }

    void openingAnOpenArchiveRaisesItsWindow()
    {
        FakeApplicationUi ui;
        ApplicationController controller(ui);
        Document *first =
            controller.openDocumentAtPath(archivePath(u"A"_s), ApplicationController::Presentation::Alert);
        QVERIFY(first);
        // The path reaches A through "../<folder>/". It must resolve to the open archive, raise
        // it, add no window, and record the plain path as most recent.
        ui.archiveToOpen = m_folder.path() + u"/../"_s + QDir(m_folder.path()).dirName() + u"/A.vlrdoc"_s;
        controller.openDocument();
        QCOMPARE(ui.archives.size(), 1u);
        QCOMPARE(ui.raised, QList<Document *>{first});
        QCOMPARE(RecentArchives().paths().first(), archivePath(u"A"_s));
    }

    void anArchiveAskedForThatCannotOpenIsShown()
    {
        FakeApplicationUi ui;
        ApplicationController controller(ui);
        // With Alert presentation the failure shows one alert; the Log presentation below adds
        // none, so the count stays 1.
        QVERIFY(!controller.openDocumentAtPath(archivePath(u"Missing"_s),
                                               ApplicationController::Presentation::Alert));
        QCOMPARE(ui.alerts.size(), 1);
        QVERIFY(!ui.alerts.first().title.isEmpty());
        QVERIFY(!controller.openDocumentAtPath(archivePath(u"Missing"_s),
                                               ApplicationController::Presentation::Log));
        QCOMPARE(ui.alerts.size(), 1);
    }

    void urlActions_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("handled");
        // Host matching ignores case and queries; a URL without "//" has no host and is refused,
        // while bad percent escapes do not stop handling.
        QTest::newRow("preferences") << u"vellora://preferences"_s << true;
        QTest::newRow("upper case") << u"vellora://PREFERENCES?x=1"_s << true;
        QTest::newRow("userdefaults") << u"vellora://userdefaults?a=b"_s << true;
        QTest::newRow("action") << u"vellora://action"_s << true;
        QTest::newRow("unknown") << u"vellora://format-disk"_s << false;
        QTest::newRow("no host") << u"vellora:preferences"_s << false;
        QTest::newRow("undecodable escapes") << u"vellora://action?a=%E0%A4%A"_s << true;
    }

    void urlActions()
    {
        QFETCH(QString, url);
        QFETCH(bool, handled);
        FakeApplicationUi ui;
        ApplicationController controller(ui);
        QCOMPARE(controller.handleURL(url), handled);
        QVERIFY(ui.archives.empty());
    }

    void quitSavesEveryArchiveAsNoLongerOpen()
    {
        FakeApplicationUi ui;
        ApplicationController controller(ui);
        Document *a =
            controller.openDocumentAtPath(archivePath(u"A"_s), ApplicationController::Presentation::Alert);
        Document *b =
            controller.openDocumentAtPath(archivePath(u"B"_s), ApplicationController::Presentation::Alert);
        QVERIFY(a && b);
        // Stored closed by makeArchive; saving while the archive is open writes the marker as
        // true.
        QVERIFY(storedMarker(archivePath(u"A"_s)).isAlreadyOpen == false);
        b->container()->setContainerTitle(u"B changed"_s);
        b->updateChangeCount(Document::ChangeDone);
        QVERIFY(a->saveDocument(nullptr));
        QVERIFY(storedMarker(archivePath(u"A"_s)).isAlreadyOpen);

        // terminate finishes later: quits is still 0 right after, then QTRY waits for 1. By then A
        // and B are stored as closed and B's changed title is saved.
        controller.terminate();
        QVERIFY(controller.isTerminating());
        QCOMPARE(ui.quits, 0);
        QTRY_COMPARE(ui.quits, 1);
        QVERIFY(!storedMarker(archivePath(u"A"_s)).isAlreadyOpen);
        const StoredMarker storedB = storedMarker(archivePath(u"B"_s));
        QVERIFY(!storedB.isAlreadyOpen);
        QCOMPARE(storedB.title, u"B changed"_s);
        QVERIFY(ui.alerts.isEmpty());
        // B is restored because later tests expect its title "B".
        b->container()->setContainerTitle(u"B"_s);
        QVERIFY(b->saveDocument(nullptr));
    }

    void aFailedSaveCancelsTheQuit()
    {
        QTemporaryDir folder;
        const QString inner = folder.filePath(u"inner"_s);
        QVERIFY(QDir().mkpath(inner));
        const QString path = inner + u"/C.vlrdoc"_s;
        QVERIFY(makeArchive(path, u"C"_s));
        FakeApplicationUi ui;
        ApplicationController controller(ui);
        QSignalSpy refused(&controller, &ApplicationController::terminationRefused);
        Document *c = controller.openDocumentAtPath(path, ApplicationController::Presentation::Alert);
        QVERIFY(c);
        c->updateChangeCount(Document::ChangeDone);
        // Renaming the parent folder makes saving C to its path fail during the quit.
        QVERIFY(QDir().rename(inner, folder.filePath(u"moved"_s)));

        controller.terminate();
        // The refusal carries a non-empty message, no quit happens, one alert is shown, and C
        // stays open and dirty.
        QTRY_COMPARE(refused.size(), 1);
        QVERIFY(!refused.first().first().toString().isEmpty());
        QCOMPARE(ui.quits, 0);
        QVERIFY(!controller.isTerminating());
        QCOMPARE(ui.alerts.size(), 1);
        // The archive stays open here, so its marker says so again.
        QVERIFY(c->isAlreadyOpen());
        QVERIFY(c->isDirty());
    }

    void aNewArchiveWithChangesAsksBeforeQuitting_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("quits");
        // The second button means don't save and lets the quit finish; the third,
        // AlertSecondButtonReturn + 1, cancels it.
        QTest::newRow("don't save") << int(AlertSecondButtonReturn) << 1;
        QTest::newRow("cancel") << int(AlertSecondButtonReturn + 1) << 0;
    }

    void aNewArchiveWithChangesAsksBeforeQuitting()
    {
        QFETCH(int, answer);
        QFETCH(int, quits);
        FakeApplicationUi ui;
        ApplicationController controller(ui);
        controller.newDocument();
        Document *clean = controller.newDocument();
        Document *changed = controller.newDocument();
        QVERIFY(clean && changed);
        changed->updateChangeCount(Document::ChangeDone);
        ui.alertAnswers = {answer};

        controller.terminate();
        QTRY_COMPARE(ui.quits, quits);
        // Only the changed untitled archive asks; the clean ones raise no alert.
        QCOMPARE(ui.alerts.size(), 1);
        QCOMPARE(ui.alerts.first().buttons.size(), 3);
        QVERIFY(!controller.isTerminating());
    }

    void aClosedArchiveIsLeftOutOfTheQuit()
    {
        FakeApplicationUi ui;
        ApplicationController controller(ui);
        Document *a =
            controller.openDocumentAtPath(archivePath(u"A"_s), ApplicationController::Presentation::Alert);
        QVERIFY(a);
        controller.terminate();
        // The window closes after terminate starts but before its deferred step; the quit must
        // still finish and leave no documents.
        ui.dropArchive(a);
        QTRY_COMPARE(ui.quits, 1);
        QVERIFY(controller.documents().isEmpty());
    }

    void supportAndManualOpenTheirAddresses()
    {
        FakeApplicationUi ui;
        ApplicationController controller(ui);
        controller.openSupportWebsite();
        controller.openManualWebsite();
        QCOMPARE(ui.browsed.size(), 2);
        QVERIFY(ui.browsed.at(0).scheme().startsWith(u"http"_s));
        // Support and manual must open two different web addresses.
        QVERIFY(ui.browsed.at(0) != ui.browsed.at(1));
    }
};

QTEST_GUILESS_MAIN(TestApplicationController)
#include "tst_applicationcontroller.moc"
