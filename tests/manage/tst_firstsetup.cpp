/*
 * Tests how `MainView` handles first setup, using a fake window and an `ImportFixture` archive.
 * After the view loads, an archive not yet set up gets its title field focused after a delay.
 * Confirming marks setup done and has the archive saved shortly after. A view destroyed before the
 * delay has passed never touches the window. Each test builds its own fixture, fake window and
 * view. The 60 ms waits outlast the delays, which are scaled down by the environment variable set
 * first.
 */
#include "fakemainviewui.h"
#include "importfixture.h"

#include "manage/mainview.h"
#include "package/packageformat.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestFirstSetup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Delays shortened a hundredfold: 0.36 s become 3.6 ms.
    void initTestCase() { qputenv("VELLORA_TIME_SCALE", "0.01"); }

    void titleFieldTakesTheFocusOfANewArchive_data()
    {
        QTest::addColumn<bool>("setupDone");
        QTest::newRow("new archive") << false;
        QTest::newRow("set up already") << true;
    }

    // Right after `mainViewDidLoad` nothing is focused. 60 ms later the title is focused once for
    // a new archive, and never for one already set up.
    void titleFieldTakesTheFocusOfANewArchive()
    {
        QFETCH(bool, setupDone);
        ImportFixture fixture;
        fixture.settings().setIsSetupDone(setupDone);
        FakeMainViewUi ui;
        MainView mainView(fixture.document, ui);

        mainView.mainViewDidLoad();
        // Not at once: the window is still being laid out.
        QCOMPARE(ui.containerTitleFocused, 0);
        QTest::qWait(60);
        QCOMPARE(ui.containerTitleFocused, setupDone ? 0 : 1);
    }

    // `letsDoIt` marks setup done at once, but the package on disk shows it only after the delayed
    // save, within 3 s. The document is then no longer dirty.
    void confirmationMarksTheSetupDoneAndSaves()
    {
        ImportFixture fixture;
        QVERIFY(fixture.saved);
        fixture.settings().setIsSetupDone(false);
        FakeMainViewUi ui;
        MainView mainView(fixture.document, ui);
        const QString package = fixture.document.packagePath();

        mainView.letsDoIt();
        QVERIFY(fixture.settings().isSetupDone());

        // What is saved a moment later says so too.
        const auto savedSetupDone = [&package] {
            // A separate read-only `Document` reads only what is saved in the package, not the
            // open document's state.
            Document reopened;
            reopened.setReadOnly(true);
            DocumentError error;
            return reopened.readFromURL(package, QString(packageformat::typeName), &error) &&
                   reopened.preferences()->isSetupDone();
        };
        QVERIFY(!savedSetupDone());
        QTRY_VERIFY_WITH_TIMEOUT(savedSetupDone(), 3000);
        QVERIFY(!fixture.document.isDirty());
    }

    // A window that closes before the delay has passed is not asked anything.
    void closedViewIsNotAsked()
    {
        ImportFixture fixture;
        fixture.settings().setIsSetupDone(false);
        FakeMainViewUi ui;
        {
            // The view is destroyed at the end of this scope, before its delayed focusing is due.
            MainView mainView(fixture.document, ui);
            mainView.mainViewDidLoad();
        }
        QTest::qWait(60);
        QCOMPARE(ui.containerTitleFocused, 0);
    }
};

QTEST_MAIN(TestFirstSetup)
#include "tst_firstsetup.moc"
