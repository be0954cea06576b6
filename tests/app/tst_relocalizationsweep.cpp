// Every text of every window comes from the dictionary and follows it when the table is rebuilt:
// the windows are walked in English, then again after a switch to German.
#include "app/archivewindow/archiveactions.h"
#include "app/archivewindow/mainviewwidget.h"
#include "app/archivewindow/welcomeview.h"
#include "app/sheets/batchsheet.h"
#include "app/sheets/documentsheet.h"
#include "app/sheets/groupsheet.h"
#include "localizationsweep.h"
#include "localize/localizationdictionary.h"
#include "localize/localizedstring.h"
#include "manage/groupsmodel.h"
#include "manage/mainview.h"
#include "model/velloradocument.h"
#include "model/velloragroup.h"
#include "openedarchive.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

KVLocalizationDictionary &dictionary()
{
    return *KVLocalizationDictionary::sharedLocalizationDictionary();
}

// Rebuilds the table in `language` from the installed dictionary and announces it, as the
// localisation editor's test run does.
void switchLanguage(const QString &language)
{
    dictionary().setLanguage(language);
    dictionary().reloadLocalizationDictionary();
    Q_EMIT dictionary().HALVYNLINGUETTESTNF();
}

QString translation(const QString &language, const QString &base)
{
    return localizationTableFromFile(KVLocalizationDictionary::dictionaryFilePath(), language).value(base);
}

} // namespace

class TestRelocalizationSweep : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_folder;
    BatchFields m_batch;

    QString newArchive(const QString &name)
    {
        const QString path = m_folder.filePath(name + u".vlrdoc"_s);
        return saveNewArchive(path, name) ? path : QString();
    }

    // The archive window with its main view, preferences, popovers and each sheet open, and a
    // welcome view.
    bool openEveryWindow(OpenedArchive &opened)
    {
        if (!opened.open(newArchive(u"Alles"_s)) || !opened.confirmSetup())
            return false;
        ArchiveWindow *window = opened.window;
        window->updateActions();
        window->actions().action(u"showPreferencesWindow:"_s)->trigger();
        if (!window->preferencesWindow())
            return false;

        auto group = VelloraGroup::create();
        group->setGroupTitle(u"Bank"_s);
        auto record = VelloraDocument::create();
        record->setTitle(u"Kontoauszug"_s);
        record->setName(u"kontoauszug.pdf"_s);
        (new GroupSheet(group, true, window))->show();
        (new DocumentSheet(record, true, {}, window))->show();
        m_batch.batchSheetTitle = u"3 "_s + localizedString(u"NEW_BATCH_LABEL"_s);
        m_batch.voucherNumberingBatchDocuments = true;
        m_batch.voucherPrefixBatchDocuments = u"RE-"_s;
        (new BatchSheet(m_batch, {}, window))->show();
        window->actions().action(u"showLocalizer:"_s)->trigger();
        // The search popover is kept for the archive's lifetime; the sort popover replaces it on
        // screen.
        window->actions().action(u"showSearchPopover:"_s)->trigger();
        window->actions().action(u"showSortOrderPopover:"_s)->trigger();
        // Shown while the archive starts: made here as the window makes it.
        (new WelcomeView(window))->hide();
        // The menus fill their lists of groups and archives when they open.
        for (QMenu *menu : window->menuBar()->findChildren<QMenu *>()) {
            Q_EMIT menu->aboutToShow();
        }
        return true;
    }

    static void sweep(LocalizationSweep &sweep)
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            sweep.walk(*widget);
    }

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("VELLORA_TIME_SCALE", "0.01");
        QVERIFY(m_folder.isValid());
        QVERIFY(!translation(u"de"_s, u"MENU_FILE"_s).isEmpty());
    }

    void cleanup()
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            delete widget;
        switchLanguage(u"en"_s);
    }

    void everyTextHasItsBaseInBothLanguages()
    {
        OpenedArchive opened;
        QVERIFY(openEveryWindow(opened));
        LocalizationSweep english(KVLocalizationDictionary::dictionaryFilePath());
        sweep(english);
        QVERIFY2(english.faults().isEmpty(), qPrintable(english.faults().join(u'\n')));
        QVERIFY(english.checkedTexts() > 150);

        switchLanguage(u"de"_s);
        LocalizationSweep german(KVLocalizationDictionary::dictionaryFilePath());
        sweep(german);
        QVERIFY2(german.faults().isEmpty(), qPrintable(german.faults().join(u'\n')));
        QCOMPARE(german.checkedTexts(), english.checkedTexts());
    }

    // A few texts of each kind, compared with the dictionary's German column itself, so that a
    // sweep that only compares the lookup with itself cannot hide a window that stayed English.
    void everyKindOfTextTurnsGerman()
    {
        OpenedArchive opened;
        QVERIFY(openEveryWindow(opened));
        ArchiveWindow *window = opened.window;
        switchLanguage(u"de"_s);

        QMenu *file = window->menuBar()->findChild<QMenu *>(u"fileMenu"_s);
        QCOMPARE(file->title(), translation(u"de"_s, u"MENU_FILE"_s));
        QCOMPARE(window->actions().action(u"showPreferencesWindow:"_s)->text(),
                 translation(u"de"_s, u"MENU_PREFERENCES"_s));
        QVERIFY(window->windowTitle().endsWith(translation(u"de"_s, u"APPNAME"_s)));

        QHeaderView *header = window->mainViewWidget()->documentsView()->horizontalHeader();
        QCOMPARE(header->model()->headerData(2, Qt::Horizontal).toString(), translation(u"de"_s, u"Title"_s));
        QCOMPARE(window->mainViewWidget()->groupsView()->accessibleName(),
                 translation(u"de"_s, u"GROUPS_TABLE_NAME"_s));

        PreferencesWindow *preferences = window->preferencesWindow();
        QVERIFY(preferences->windowTitle().startsWith(translation(u"de"_s, u"PREFERENCES_WINDOW"_s)));
        QCOMPARE(preferences->pageButton(3)->text(), translation(u"de"_s, u"PREFS_PAGE_VOUCHERS"_s));

        auto *batch = window->findChild<BatchSheet *>();
        QCOMPARE(batch->windowTitle(), u"3 "_s + translation(u"de"_s, u"NEW_BATCH_LABEL"_s));
        auto *sheet = window->findChild<GroupSheet *>();
        QVERIFY(sheet->findChild<QPushButton *>(u"sheetCancelButton"_s)->text() ==
                translation(u"de"_s, u"Cancel"_s));
        auto *colours = sheet->findChild<QComboBox *>(u"groupColorField"_s);
        QCOMPARE(colours->itemText(0), translation(u"de"_s, u"Red"_s));
    }

    // A heading's column takes the width of its new text, as a column sized to its contents must.
    void headingsTakeTheWidthOfTheirNewText()
    {
        OpenedArchive opened;
        QVERIFY(opened.open(newArchive(u"Breite"_s)));
        QHeaderView *header = opened.window->mainViewWidget()->groupsView()->horizontalHeader();
        opened.window->resize(1400, 700);
        QTRY_VERIFY(header->sectionSize(GroupsModel::CountColumn) > 0);
        const int before = header->sectionSize(GroupsModel::CountColumn);

        LocalizationTable longer = dictionary().localizationDictionary();
        longer.insert(u"Documents"_s, u"Documents, counted one by one, in this group"_s);
        dictionary().setLocalizationDictionary(longer);
        Q_EMIT dictionary().HALVYNLINGUETTESTNF();
        QTRY_VERIFY2(
            header->sectionSize(GroupsModel::CountColumn) > before + 100,
            qPrintable(u"%1 -> %2"_s.arg(before).arg(header->sectionSize(GroupsModel::CountColumn))));
    }

    // Two archives open while the language changes: both follow, and what is made afterwards
    // comes up in the new language.
    void everyOpenWindowFollowsAndNewOnesComeUpTranslated()
    {
        OpenedArchive first;
        OpenedArchive second;
        QVERIFY(first.open(newArchive(u"Erstes"_s)));
        QVERIFY(second.open(newArchive(u"Zweites"_s)));
        switchLanguage(u"de"_s);
        for (ArchiveWindow *window : {first.window, second.window}) {
            QCOMPARE(window->actions().action(u"terminateByHand:"_s)->text(),
                     translation(u"de"_s, u"MENU_QUIT"_s));
            QCOMPARE(window->findChild<QLabel *>(u"setupLabel"_s)->text(),
                     translation(u"de"_s, u"SETUP_TITLE_LABEL"_s));
        }
        auto *later = new GroupSheet(VelloraGroup::create(), false, second.window);
        QCOMPARE(later->windowTitle(), translation(u"de"_s, u"GROUP_SHEET_TITLE"_s));

        switchLanguage(u"en"_s);
        QCOMPARE(first.window->actions().action(u"terminateByHand:"_s)->text(),
                 translation(u"en"_s, u"MENU_QUIT"_s));
        QCOMPARE(later->windowTitle(), translation(u"en"_s, u"GROUP_SHEET_TITLE"_s));
    }
};

QTEST_MAIN(TestRelocalizationSweep)
#include "tst_relocalizationsweep.moc"
