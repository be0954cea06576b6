/*
 * Exercises the localization editor window against a FakeDesktop that records URLs instead of
 * opening them and a FakeDialogPresenter that answers alerts and file panels. initTestCase writes
 * the settings the window reads (language, saved tab index, a translator name) before any window
 * exists. init deletes the user dictionary file and reloads the shared dictionary, so edits from
 * one case never reach the next. testLocalization pushes edits into the shared dictionary, which
 * updates widgets already built, and revertToInstalled undoes it. Two cases mount a small
 * read-only disk and are skipped when that mount fails.
 */
#include "../manage/smalldisk.h"
#include "app/application/velloraapplication.h"
#include "app/archivewindow/archiveactions.h"
#include "app/archivewindow/archivewindow.h"
#include "app/common/widgetlocalization.h"
#include "app/localizationeditor/localizationeditorwindow.h"
#include "fakedialogpresenter.h"
#include "localize/dictionaryfile.h"
#include "localize/localizationdictionary.h"
#include "localize/localizedstring.h"
#include "package/document.h"
#include "platform/system/desktopservices.h"
#include "shell/applicationcontroller.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Records each URL and reports success, so an export goes on to reveal its folder and the test can
// compare what was revealed.
class FakeDesktop final : public DesktopServices
{
public:
    QList<QUrl> opened;
    bool openUrl(const QUrl &url) override
    {
        opened.append(url);
        return true;
    }
};

} // namespace

class TestLocalizationEditorWindow : public QObject
{
    Q_OBJECT

private:
    // Members outlive every case; init clears alerts and opened URLs but not fileRequests, which
    // is why the export case reads the last request.
    FakeDialogPresenter m_dialogs;
    FakeDesktop m_desktop;
    QTemporaryDir m_dir;

    // Types `text` as the translation of the item with `base`, found through the search field.
    static void translate(LocalizationEditorWindow &window, const QString &base, const QString &text)
    {
        // The search narrows the table, then the loop makes current the row whose first column
        // equals base; if no row matches, the current item stays as it was and the text goes to
        // that item.
        auto *search = window.findChild<QLineEdit *>(u"searchField"_s);
        search->setText(base);
        auto *table = window.findChild<QTableView *>(u"wordsTableView"_s);
        for (int row = 0; row < table->model()->rowCount(); ++row) {
            if (table->model()->index(row, 0).data().toString() == base)
                table->setCurrentIndex(table->model()->index(row, 0));
        }
        window.findChild<QPlainTextEdit *>(u"localizationTextView"_s)->setPlainText(text);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QSettings settings(u"Halvyn"_s, u"Vellora"_s);
        settings.setValue(u"AppleLanguages"_s, QStringList{u"de-DE"_s});
        // A saved index of 1; opening the editor is expected to go back to the first tab and store
        // 0, as the next case checks.
        settings.setValue(u"selectedLocalizerTabIndex"_s, 1);
        settings.setValue(u"linguet_name"_s, u"Ana"_s);
        settings.sync();
        qputenv("VELLORA_TIME_SCALE", "0.01");
    }

    void init()
    {
        // Removing the user file and reloading leaves only the installed translations, which the
        // German expectations rely on.
        QFile::remove(dictionaryfile::userFilePath());
        KVLocalizationDictionary::sharedLocalizationDictionary()->reloadLocalizationDictionary();
        m_dialogs.alerts.clear();
        m_desktop.opened.clear();
    }

    // Although index 1 was saved, the window opens on tab 0 and writes 0 back; it has no minimize
    // or maximize buttons, and its splitter panes keep minimum widths of 229 and 529.
    void opensOnTheFirstTabWithLimits()
    {
        LocalizationEditorWindow window(m_desktop);
        QCOMPARE(QSettings(u"Halvyn"_s, u"Vellora"_s).value(u"selectedLocalizerTabIndex"_s).toInt(), 0);
        QCOMPARE(window.findChild<QTabWidget *>(u"tabView"_s)->currentIndex(), 0);
        QCOMPARE(window.windowTitle(), u"Linguet für Vellora"_s);
        QVERIFY(!(window.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        auto *splitter = window.findChild<QSplitter *>(u"localizerSplitter"_s);
        QCOMPARE(splitter->widget(0)->minimumWidth(), 229);
        QCOMPARE(splitter->widget(1)->minimumWidth(), 529);
        QVERIFY(!window.editor().words().isEmpty());
    }

    // Starting at row 0, two steps forward reach row 2 and one step back row 1; each step puts
    // focus on the translation field and shows that word's English text.
    void steppingMovesTheSelectionAndFocusesTheTranslation()
    {
        LocalizationEditorWindow window(m_desktop);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto *table = window.findChild<QTableView *>(u"wordsTableView"_s);
        QCOMPARE(table->currentIndex().row(), 0);
        window.selectNext();
        window.selectNext();
        QCOMPARE(table->currentIndex().row(), 2);
        window.selectPrevious();
        QCOMPARE(table->currentIndex().row(), 1);
        QCOMPARE(QApplication::focusWidget(), window.findChild<QPlainTextEdit *>(u"localizationTextView"_s));
        QCOMPARE(window.findChild<QPlainTextEdit *>(u"englishTextView"_s)->toPlainText(),
                 window.editor().words().at(1).english);
    }

    void testShowsTheTranslationEverywhereAtOnce()
    {
        // This label is localized before the editor exists, so its change below shows that widgets
        // already built follow a test too.
        QLabel before;
        widgetlocalization::localize(before, localizationKey(u"Cancel"));
        QCOMPARE(before.text(), u"Abbrechen"_s);

        LocalizationEditorWindow window(m_desktop);
        window.show();
        translate(window, u"Cancel"_s, u"Lieber nicht"_s);
        window.testLocalization();

        QVERIFY(m_dialogs.alerts.isEmpty());
        QCOMPARE(before.text(), u"Lieber nicht"_s);
        QLabel after;
        widgetlocalization::localize(after, localizationKey(u"Cancel"));
        QCOMPARE(after.text(), u"Lieber nicht"_s);
        // After a successful test the window hides, switches to tab 1 and leaves the whole search
        // text selected.
        QVERIFY(window.isHidden());
        QCOMPARE(window.findChild<QTabWidget *>(u"tabView"_s)->currentIndex(), 1);
        auto *search = window.findChild<QLineEdit *>(u"searchField"_s);
        QCOMPARE(search->selectedText(), search->text());

        window.revertToInstalled();
        QCOMPARE(before.text(), u"Abbrechen"_s);
    }

    // start opens one window and newDocument a second. The localizer comes up from the first
    // window's menu and is found as the visible editor among the top-level widgets; after a test
    // both windows' file menus take the new title. Showing it from the second window brings back
    // the same editor.
    void testFromTheMenuRetranslatesEveryArchiveWindow()
    {
        VelloraApplication application;
        application.start({}, nullptr);
        QVERIFY(application.controller().newDocument());
        const QList<ArchiveWindow *> windows = application.windows();
        QCOMPARE(windows.size(), 2);

        windows.first()->actions().action(u"showLocalizer:"_s)->trigger();
        LocalizationEditorWindow *shown = nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *candidate = qobject_cast<LocalizationEditorWindow *>(widget);
                candidate && candidate->isVisible())
                shown = candidate;
        }
        QVERIFY(shown);
        translate(*shown, u"MENU_FILE"_s, u"Akten"_s);
        shown->testLocalization();

        for (ArchiveWindow *window : windows)
            QCOMPARE(window->menuBar()->findChild<QMenu *>(u"fileMenu"_s)->title(), u"Akten"_s);
        // The same editor comes back with the edits it holds.
        windows.last()->actions().action(u"showLocalizer:"_s)->trigger();
        QVERIFY(shown->isVisible());

        shown->revertToInstalled();
        for (ArchiveWindow *window : windows)
            QCOMPARE(window->menuBar()->findChild<QMenu *>(u"fileMenu"_s)->title(),
                     localizedString(u"MENU_FILE"_s));
        // Both documents are marked autosaved before the windows are deleted by hand, since this
        // class has no cleanup slot.
        for (ArchiveWindow *window : windows)
            window->document().updateChangeCount(Document::ChangeAutosaved);
        delete shown;
        qDeleteAll(application.windows());
    }

    void testThatCannotSaveSaysSo()
    {
        // section(u'/', 0, -2) drops the last path part, so for a/b/file the read-only disk is
        // mounted over a/b and the user file cannot be written.
        SmallDisk readOnly(dictionaryfile::userFilePath().section(u'/', 0, -2), u"ro,size=64k"_s);
        if (!readOnly.mounted())
            QSKIP("needs a mount of its own (root)");
        LocalizationEditorWindow window(m_desktop);
        window.show();
        translate(window, u"Cancel"_s, u"Lieber nicht"_s);
        window.testLocalization();
        // A failed save gives one alert with the German error title; the window stays open and the
        // dictionary keeps the installed text.
        QCOMPARE(m_dialogs.alerts.size(), 1);
        QCOMPARE(m_dialogs.alerts.constFirst().title, u"Fehler!"_s);
        QCOMPARE(m_dialogs.alerts.constFirst().text,
                 localizedString(u"Could not save localization. Please contact the Halvyn support."_s));
        QVERIFY(window.isVisible());
        QCOMPARE(localizedString(u"Cancel"_s), u"Abbrechen"_s);
    }

    // The proposed name is built from the language and the translator name set in initTestCase.
    // The file is written before exportLocalization returns, while the success alert comes only
    // later, hence the empty check before QTRY_COMPARE; at the end the window hides and the
    // containing folder is revealed.
    void exportWritesAndRevealsTheFile()
    {
        LocalizationEditorWindow window(m_desktop);
        window.show();
        const QString path = m_dir.filePath(u"translation.linguetinter"_s);
        m_dialogs.fileAnswers = {{path}};
        window.exportLocalization();

        QCOMPARE(m_dialogs.fileRequests.constLast().proposedName, u"Vellora Lokalisierung (de) von Ana"_s);
        QCOMPARE(m_dialogs.fileRequests.constLast().fileType, u"linguetinter"_s);
        QVERIFY(QFile::exists(path));
        QVERIFY(m_dialogs.alerts.isEmpty());
        QTRY_COMPARE(m_dialogs.alerts.size(), 1);
        QCOMPARE(m_dialogs.alerts.constFirst().text, localizedString(u"LOCALIZER_EXPORT_SUCCESS_INFO"_s));
        QVERIFY(window.isHidden());
        QCOMPARE(m_desktop.opened, QList<QUrl>{QUrl::fromLocalFile(m_dir.path())});
    }

    // The write into the read-only mount fails with one alert right away; the 50 ms wait shows no
    // success alert follows and nothing is revealed.
    void exportThatCannotWriteSaysSo()
    {
        const QString folder = m_dir.filePath(u"readonly"_s);
        SmallDisk readOnly(folder, u"ro,size=64k"_s);
        if (!readOnly.mounted())
            QSKIP("needs a mount of its own (root)");
        LocalizationEditorWindow window(m_desktop);
        window.show();
        m_dialogs.fileAnswers = {{folder + u"/translation.linguetinter"_s}};
        window.exportLocalization();
        QCOMPARE(m_dialogs.alerts.size(), 1);
        QCOMPARE(m_dialogs.alerts.constFirst().text,
                 localizedString(u"Could not export localization. Please contact the Halvyn support."_s));
        QTest::qWait(50);
        QCOMPARE(m_dialogs.alerts.size(), 1);
        QVERIFY(m_desktop.opened.isEmpty());
    }
};

QTEST_MAIN(TestLocalizationEditorWindow)
#include "tst_localizationeditorwindow.moc"
