/*
 * Tests the preferences window of an archive window by driving its widgets, found by object name,
 * and checking the effects on the archive's preferences, the container's title and description,
 * the application-wide settings and the stored file as the command-line runner reads it. Each test
 * opens a newly saved archive through showPreferences, which confirms the set-up before triggering
 * the command. theCommandWaitsForTheSetUp shows why: until the set-up is confirmed, the command
 * stays disabled and makes no window. cleanup deletes every top-level widget and clears the user
 * settings, so no window or application switch carries over into the next test.
 */
#include "../cli/clirun.h"
#include "app/archivewindow/archiveactions.h"
#include "app/archivewindow/viewtransition.h"
#include "app/common/applicationsettings.h"
#include "localize/localizationdictionary.h"
#include "localize/localizedstring.h"
#include "openedarchive.h"
#include "platform/system/usersettings.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>

using namespace Qt::StringLiterals;

// Stands in for the browser: records the addresses the application asks to open.
class BrowserStandIn : public QObject
{
    Q_OBJECT

public:
    // Every address handed to open, in the order it arrived; the tests compare the whole list, so
    // a second open call would fail them.
    QList<QUrl> opened;

public Q_SLOTS:
    // Declared as a slot because QDesktopServices::setUrlHandler calls the handler by method name
    // through the meta-object system, and "open" is the name the tests pass.
    void open(const QUrl &url) { opened.append(url); }
};

class TestPreferencesWindow : public QObject
{
    Q_OBJECT

private:
    // One temporary directory for the whole test case; every archive and imported file of these
    // tests is created inside it.
    QTemporaryDir m_folder;
    // Counter that gives each archive a distinct name: the first call makes Archiv1.vlrdoc, the
    // second Archiv2.vlrdoc, so a test never reopens a file an earlier test changed.
    int m_archives = 0;

    // A fresh archive open in its window with its set-up confirmed, and its preferences shown.
    PreferencesWindow *showPreferences(OpenedArchive &opened, QString *path = nullptr)
    {
        const QString archive = m_folder.filePath(u"Archiv%1.vlrdoc"_s.arg(++m_archives));
        if (path)
            *path = archive;
        // The steps run in order and stop at the first failure. Callers turn the null result into
        // a failed QVERIFY, and the set-up must be confirmed before the command can create a
        // window.
        if (!saveNewArchive(archive, u"Belege 2026"_s) || !opened.open(archive) || !opened.confirmSetup())
            return nullptr;
        // Refreshes the command's enabled state now that the set-up is confirmed.
        opened.window->updateActions();
        opened.window->actions().action(u"showPreferencesWindow:"_s)->trigger();
        // The window the command just created or reshowed; null if it made none.
        return opened.window->preferencesWindow();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Set in initTestCase, before any test opens a window.
        qputenv("VELLORA_TIME_SCALE", "0.01");
        QVERIFY(m_folder.isValid());
    }

    void cleanup()
    {
        // Also deletes preferences windows that were closed only by hiding, so each test starts
        // with no leftover window.
        for (QWidget *widget : QApplication::topLevelWidgets())
            delete widget;
        // Resets the application-wide switches, which
        // applicationSwitchesAreTheApplicationsSettings expects to find unchecked.
        userSettings()->clear();
    }

    void theCommandWaitsForTheSetUp()
    {
        OpenedArchive opened;
        const QString path = m_folder.filePath(u"Neu.vlrdoc"_s);
        QVERIFY(saveNewArchive(path, u"Neu"_s));
        QVERIFY(opened.open(path));
        QAction *command = opened.window->actions().action(u"showPreferencesWindow:"_s);
        opened.window->updateActions();
        // Before the set-up is confirmed, the command is disabled and calling the method directly
        // still creates no window.
        QVERIFY(!command->isEnabled());
        opened.window->showPreferencesWindow();
        QVERIFY(!opened.window->preferencesWindow());

        QVERIFY(opened.confirmSetup());
        // Confirming the set-up enables the command without another updateActions call.
        QVERIFY(command->isEnabled());
        command->trigger();
        PreferencesWindow *preferences = opened.window->preferencesWindow();
        QVERIFY(preferences);
        QVERIFY(preferences->isVisible());
        // The title is the translated word, a space and the archive title in parentheses; for the
        // archive titled "Neu" that is the translation plus " (Neu)".
        QCOMPARE(preferences->windowTitle(), localizedString(u"PREFERENCES_WINDOW"_s) + u" (Neu)"_s);

        // Closing only hides it; the next showing is the same window, on the page last shown.
        preferences->selectViewWithIndex(5);
        // Uses the window's own close button; the window is only hidden, so the same pointer is
        // still valid afterwards.
        preferences->findChild<QPushButton *>(u"preferencesCloseButton"_s)->click();
        QVERIFY(!preferences->isVisible());
        command->trigger();
        QCOMPARE(opened.window->preferencesWindow(), preferences);
        QVERIFY(preferences->isVisible());
        QCOMPARE(preferences->viewIndex(), 5);

        // It goes with its archive.
        QPointer<PreferencesWindow> watched(preferences);
        opened.window->close();
        // QTRY because the window is deleted later, not during close; the QPointer turns null once
        // it is gone.
        QTRY_VERIFY(!watched);
    }

    // The title is put together from the translated word and the archive's title: neither is read
    // as a format, whatever a translator or the user typed.
    void theTitleTakesTranslationAndArchiveTitleAsTheyAre()
    {
        OpenedArchive opened;
        PreferencesWindow *preferences = showPreferences(opened);
        QVERIFY(preferences);
        // The archive title carries percent signs and placeholders that a formatting call such as
        // arg would replace.
        opened.window->document().container()->setContainerTitle(u"100% %1 %@"_s);
        KVLocalizationDictionary *dictionary = KVLocalizationDictionary::sharedLocalizationDictionary();
        const LocalizationTable original = dictionary->localizationDictionary();
        LocalizationTable odd = original;
        // The translation itself carries %2 and %@, which must also appear unchanged.
        odd.insert(u"PREFERENCES_WINDOW"_s, u"R\u00e9glages %2 %@"_s);
        dictionary->setLocalizationDictionary(odd);
        Q_EMIT dictionary->HALVYNLINGUETTESTNF();
        // Both parts appear literally, joined as " (" and ")".
        QCOMPARE(preferences->windowTitle(), u"R\u00e9glages %2 %@ (100% %1 %@)"_s);
        // Restores the real translations so later tests in this run compare against them.
        dictionary->setLocalizationDictionary(original);
        Q_EMIT dictionary->HALVYNLINGUETTESTNF();
        QCOMPARE(preferences->windowTitle(), localizedString(u"PREFERENCES_WINDOW"_s) + u" (100% %1 %@)"_s);
    }

    void theShownPagesButtonCannotBePressed_data()
    {
        QTest::addColumn<QList<int>>("pressed");
        QTest::addColumn<int>("shown");
        // Each row lists the page buttons pressed in order and the page expected to be shown
        // afterwards; no presses leaves page 0.
        QTest::newRow("first page when opened") << QList<int>{} << 0;
        QTest::newRow("page 3") << QList<int>{3} << 3;
        QTest::newRow("back to page 0") << QList<int>{3, 0} << 0;
        QTest::newRow("last page") << QList<int>{7} << 7;
    }

    void theShownPagesButtonCannotBePressed()
    {
        QFETCH(QList<int>, pressed);
        QFETCH(int, shown);
        OpenedArchive opened;
        PreferencesWindow *preferences = showPreferences(opened);
        QVERIFY(preferences);
        // A click on a disabled button is ignored, so pressing the shown page's own button changes
        // nothing.
        for (int page : pressed)
            QTest::mouseClick(preferences->pageButton(page), Qt::LeftButton);
        QCOMPARE(preferences->viewIndex(), shown);
        QCOMPARE(preferences->findChild<QStackedWidget *>(u"tabView"_s)->currentIndex(), shown);
        // Exactly one button is disabled, the shown page's; every other button stays enabled.
        for (int page = 0; page < PreferencesWindow::pageCount; ++page)
            QCOMPARE(preferences->pageButton(page)->isEnabled(), page != shown);
        // Pressing the shown page's button does nothing, and there is no page beyond the eighth.
        QTest::mouseClick(preferences->pageButton(shown), Qt::LeftButton);
        // pageCount is one past the last valid index, so this asks for a page that does not exist
        // and must be ignored.
        preferences->selectViewWithIndex(PreferencesWindow::pageCount);
        QCOMPARE(preferences->viewIndex(), shown);
    }

    void eachSwitchWritesItsSettingByKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("atCreation");
        // The key is both the check box's object name and the preferences key; atCreation is the
        // value a new archive starts with, and only voucher numbering starts off.
        QTest::newRow("automatic saving") << u"autoSaveBOOL"_s << true;
        QTest::newRow("locking") << u"autoLockDocuments"_s << true;
        QTest::newRow("voucher numbering") << u"autoVoucherNumbering"_s << false;
        QTest::newRow("reading file tags") << u"readFinderTags"_s << true;
        QTest::newRow("writing file tags") << u"writeFinderTags"_s << true;
        QTest::newRow("summary") << u"includeSummary"_s << true;
        QTest::newRow("comment in summary") << u"includeComment"_s << true;
        QTest::newRow("tags in summary") << u"includeTags"_s << true;
    }

    void eachSwitchWritesItsSettingByKey()
    {
        QFETCH(QString, key);
        QFETCH(bool, atCreation);
        OpenedArchive opened;
        PreferencesWindow *preferences = showPreferences(opened);
        QVERIFY(preferences);
        Document &document = opened.window->document();
        auto *box = preferences->findChild<QCheckBox *>(key);
        QVERIFY(box);
        QCOMPARE(box->isChecked(), atCreation);

        box->click();
        // The click writes the inverted value into the archive's preferences at once.
        QCOMPARE(document.preferences()->value(key).toBool(), !atCreation);
        // The keyed setter marks the archive as changed one turn later.
        QVERIFY(!document.isDirty());
        QTRY_VERIFY(document.isDirty());

        // Shown again, the window shows what the archive holds now.
        document.preferences()->setValue(key, atCreation);
        preferences->viewActions();
        QCOMPARE(box->isChecked(), atCreation);
    }

    void voucherPartsAndTitleAreWrittenAsTyped()
    {
        OpenedArchive opened;
        PreferencesWindow *preferences = showPreferences(opened);
        QVERIFY(preferences);
        const std::shared_ptr<VelloraPreferences> settings = opened.window->document().preferences();

        // Typing into the empty fields stores each keystroke as it is typed; no confirming step is
        // needed before the reads below.
        QTest::keyClicks(preferences->findChild<QLineEdit *>(u"voucherPrefix"_s), u"RE-"_s);
        QTest::keyClicks(preferences->findChild<QLineEdit *>(u"voucherSuffix"_s), u"/26"_s);
        auto *number = preferences->findChild<QSpinBox *>(u"voucherNumber"_s);
        // Selects the spin box's current value so the typed digits replace it instead of being
        // added to it.
        number->selectAll();
        QTest::keyClicks(number, u"41"_s);
        QCOMPARE(settings->voucherPrefix(), u"RE-"_s);
        QCOMPARE(settings->voucherSuffix(), u"/26"_s);
        QCOMPARE(settings->voucherNumber(), 41);

        auto *title = preferences->findChild<QLineEdit *>(u"containerTitle"_s);
        // The field starts with the title given to saveNewArchive in showPreferences.
        QCOMPARE(title->text(), u"Belege 2026"_s);
        title->selectAll();
        QTest::keyClicks(title, u"Steuer"_s);
        QCOMPARE(opened.window->document().container()->containerTitle(), u"Steuer"_s);
        // Changing the container title also renames the preferences window.
        QCOMPARE(preferences->windowTitle(), localizedString(u"PREFERENCES_WINDOW"_s) + u" (Steuer)"_s);
        QTRY_VERIFY(opened.window->document().isDirty());
    }

    void returnBreaksTheDescriptionsLine()
    {
        OpenedArchive opened;
        PreferencesWindow *preferences = showPreferences(opened);
        QVERIFY(preferences);
        auto *description = preferences->findChild<QPlainTextEdit *>(u"containerDescription"_s);
        QVERIFY(description);
        QTest::keyClicks(description, u"Quartal 1"_s);
        // Return inserts a line break in the description rather than closing the window, as the
        // visibility check below confirms.
        QTest::keyClick(description, Qt::Key_Return);
        QTest::keyClicks(description, u"Konto 4711"_s);
        QCOMPARE(opened.window->document().container()->containerDescription(), u"Quartal 1\nKonto 4711"_s);
        QVERIFY(preferences->isVisible());
    }

    void applicationSwitchesAreTheApplicationsSettings_data()
    {
        QTest::addColumn<QString>("key");
        // These keys are also the check boxes' object names.
        QTest::newRow("animation") << disableAnimationKey.toString();
        QTest::newRow("help links") << disableHelpLinksKey.toString();
    }

    void applicationSwitchesAreTheApplicationsSettings()
    {
        QFETCH(QString, key);
        // What the rest of the application reads.
        bool (*const readBack)() = key == disableAnimationKey ? &animationsDisabled : &helpLinksDisabled;
        OpenedArchive opened;
        PreferencesWindow *preferences = showPreferences(opened);
        QVERIFY(preferences);
        auto *box = preferences->findChild<QCheckBox *>(key);
        QVERIFY(box);
        QVERIFY(!box->isChecked());
        box->click();
        QVERIFY(readBack());
        // They belong to no archive.
        QTest::qWait(20);
        QVERIFY(!opened.window->document().isDirty());
        // An invalid QVariant means the key was never written into the archive's preferences.
        QVERIFY(!opened.window->document().preferences()->value(key).isValid());
        box->click();
        QVERIFY(!readBack());
    }

    void viewsChangeAtOnceWithoutAnimation()
    {
        OpenedArchive opened;
        PreferencesWindow *preferences = showPreferences(opened);
        QVERIFY(preferences);
        QWidget faded;
        // With animation on, fadeIn gives the widget a graphics effect.
        fadeIn(&faded, std::chrono::milliseconds(350));
        QVERIFY(faded.graphicsEffect());

        // After the animation switch is checked, fadeIn gives no graphics effect; cleanup clears
        // the setting afterwards.
        preferences->findChild<QCheckBox *>(disableAnimationKey.toString())->click();
        QWidget atOnce;
        fadeIn(&atOnce, std::chrono::milliseconds(350));
        QVERIFY(!atOnce.graphicsEffect());
    }

    void manualAndSupportOpenInTheBrowser_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("addressKey");
        // addressKey names a localized string whose translation is the address the button should
        // open.
        QTest::newRow("manual") << u"manualButton"_s << u"VELLORA_MANUAL_URL"_s;
        QTest::newRow("support") << u"supportButton"_s << u"HALVYN_SUPPORT_URL"_s;
    }

    void manualAndSupportOpenInTheBrowser()
    {
        QFETCH(QString, button);
        QFETCH(QString, addressKey);
        OpenedArchive opened;
        PreferencesWindow *preferences = showPreferences(opened);
        QVERIFY(preferences);
        BrowserStandIn browser;
        QDesktopServices::setUrlHandler(u"https"_s, &browser, "open");
        preferences->findChild<QPushButton *>(button)->click();
        QDesktopServices::unsetUrlHandler(u"https"_s);
        // Exactly one address was opened, and it is the translated one.
        QCOMPARE(browser.opened, QList<QUrl>{QUrl(localizedString(addressKey))});
    }

    // What the window sets is what the archive does: the command line, which shares nothing with
    // the window but the stored archive, numbers and locks an import by the new settings.
    void theArchiveBehavesByTheSettings()
    {
        QString path;
        {
            // The inner scope ends with the window closed and the archive object gone before the
            // command line reads the file; the values the command line reads back show that the
            // window's changes were stored.
            OpenedArchive opened;
            PreferencesWindow *preferences = showPreferences(opened, &path);
            QVERIFY(preferences);
            // Clicking toggles the values from their starting state: voucher numbering goes from
            // off to on and locking from on to off.
            preferences->findChild<QCheckBox *>(u"autoVoucherNumbering"_s)->click();
            preferences->findChild<QCheckBox *>(u"autoLockDocuments"_s)->click();
            QTest::keyClicks(preferences->findChild<QLineEdit *>(u"voucherPrefix"_s), u"RE-"_s);
            auto *number = preferences->findChild<QSpinBox *>(u"voucherNumber"_s);
            number->selectAll();
            QTest::keyClicks(number, u"41"_s);
            QPointer<ArchiveWindow> window = opened.window;
            window->close();
            QTRY_VERIFY(!window);
        }
        const CliRun info = cli({u"info"_s, path});
        QCOMPARE(info.exitCode, 0);
        // The command line's info output must show each changed setting as "key = value".
        for (const QString &line : {u"autoVoucherNumbering = 1"_s, u"autoLockDocuments = 0"_s,
                                    u"voucherPrefix = RE-"_s, u"voucherNumber = 41"_s})
            QVERIFY2(info.out.contains(line), qPrintable(info.out));

        const QString file = m_folder.filePath(u"beleg.txt"_s);
        QFile text(file);
        QVERIFY(text.open(QIODevice::WriteOnly));
        QVERIFY(text.write("Rechnung 17\n") > 0);
        text.close();
        // The import below names the group Bank, so the group is created first.
        QCOMPARE(cli({u"group"_s, u"add"_s, path, u"Bank"_s}).exitCode, 0);
        const CliRun imported = cli({u"import"_s, path, file, u"--group"_s, u"Bank"_s});
        QVERIFY2(imported.exitCode == 0, qPrintable(imported.err));
        const CliRun listed = cli({u"ls"_s, path});
        // The imported record is numbered with the prefix and the number set in the window: "RE-"
        // plus 41 gives RE-41.
        QVERIFY2(listed.out.contains(u"RE-41"_s), qPrintable(listed.out));
        // With locking turned off, the imported record is not listed as locked.
        QVERIFY2(!listed.out.contains(u"locked"_s), qPrintable(listed.out));
        const CliRun after = cli({u"info"_s, path});
        // Numbering the import advanced the stored counter from 41 to 42.
        QVERIFY2(after.out.contains(u"voucherNumber = 42"_s), qPrintable(after.out));
    }
};

QTEST_MAIN(TestPreferencesWindow)
#include "tst_preferenceswindow.moc"
