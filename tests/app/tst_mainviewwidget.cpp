/*
 * Tests the main view widget of a saved archive through ArchiveInWindow. It starts the
 * application, waits for the main view, saves the archive into its own temporary folder and fills
 * it with three groups and one imported record, which gives a known summary string. Drops are
 * simulated by sending enter and drop events straight to a list's viewport, so no real drag loop
 * runs, and typed text goes in as raw key events. Each case then compares the summary, the open
 * sheet and the busy state: bad drops, drops and moves, how the document, group and batch sheets
 * end, type-to-find, cancelled long imports, and command state during an export.
 */
#include "app/archivewindow/archiveactions.h"
#include "app/archivewindow/mainviewwidget.h"
#include "app/sheets/sheet.h"
#include "manage/mainview.h"
#include "model/velloracontainer.h"
#include "model/velloradocument.h"
#include "model/velloragroup.h"
#include "model/vellorapreferences.h"
#include "package/document.h"
#include "startedapplication.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// A saved archive in its window, set up, with the groups "Bank" (one record, "Miete"), "Reisen"
// and the locked "Steuer"; "Bank" is selected.
struct ArchiveInWindow
{
    // Declared before started, so it is destroyed after the window and the saved package stays on
    // disk while the window exists.
    QTemporaryDir folder;
    Started started;
    ArchiveWindow *window = nullptr;
    MainViewWidget *view = nullptr;

    // Each step must succeed in order, and the first failure answers false so that
    // QVERIFY(archive.open()) fails the case. The save panel is answered with folder/Archive, and
    // an empty packagePath means the save did not happen. Bank is selected so the one dropped file
    // becomes its record; closing that sheet with its close button keeps the record. The final
    // check demands exactly the initial summary.
    bool open()
    {
        window = started.window;
        if (!window || !folder.isValid())
            return false;
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window) ||
            !QTest::qWaitFor([this] { return window->document().isMainViewLoaded(); }))
            return false;
        view = window->mainViewWidget();
        document().preferences()->setIsSetupDone(true);
        started.presenter.fileAnswers = {{folder.filePath(u"Archive"_s)}};
        window->actions().action(u"saveArchive"_s)->trigger();
        if (document().packagePath().isEmpty())
            return false;
        VelloraGroupList groups;
        for (const QString &title : {u"Bank"_s, u"Reisen"_s, u"Steuer"_s}) {
            auto group = VelloraGroup::create();
            group->setGroupTitle(title);
            group->setParent(document().container().get());
            groups.append(group);
        }
        // Steuer, the last group, is the locked one the move cases drop a record onto.
        groups.last()->setIsLocked(true);
        document().container()->setGroups(groups);
        view->rearrangeGroups();
        window->selectGroupRow(0);
        mainView().receivedDroppedFiles({file(u"Miete.txt"_s)});
        if (!QTest::qWaitFor([this] { return view->openSheet() != nullptr; }))
            return false;
        view->openSheet()->closeButton()->click();
        if (!QTest::qWaitFor([this] { return view->openSheet() == nullptr; }))
            return false;
        // The window is in front again once its sheet has gone: its commands work.
        window->activateWindow();
        return QTest::qWaitForWindowActive(window) && summary() == initial();
    }

    Document &document() const { return window->document(); }
    MainView &mainView() const { return *window->mainView(); }
    QWidget *groupsViewport() const { return view->groupsView()->viewport(); }
    QWidget *documentsViewport() const { return view->documentsView()->viewport(); }

    // Writes bytes under folder/in, making subfolders as needed, so u"Belege/Brief.txt" lands in
    // in/Belege; answers an empty string if the file cannot be opened or the write is short.
    QString file(const QString &name, const QByteArray &bytes = "Beleg\n")
    {
        const QString path = folder.filePath(u"in/"_s + name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            return {};
        return path;
    }

    // Each group with the titles of its records, in the lists' order: "Bank: Miete | Reisen: | …".
    QString summary() const
    {
        QStringList groups;
        for (const auto &group : document().container()->groups()) {
            QStringList titles;
            for (const auto &record : group->documents())
                titles.append(record->title());
            titles.sort();
            groups.append(group->groupTitle() + u": "_s + titles.join(u", "_s));
        }
        return groups.join(u" | "_s);
    }
    static QString initial() { return u"Bank: Miete | Reisen:  | Steuer: "_s; }

    QPoint groupRowCenter(int row) const
    {
        // Column 1 is the group title column, the same one the type-to-find case reads.
        return view->groupsView()->visualRect(view->groupsView()->model()->index(row, 1)).center();
    }
    // A point 4 pixels above the bottom edge, below the last row as long as the rows don't fill
    // the viewport.
    QPoint belowTheRows(QWidget *viewport) const { return {20, viewport->height() - 4}; }

    // The model builds the drag data for the row's first column; the unique_ptr owns what mimeData
    // returns.
    std::unique_ptr<QMimeData> recordDrag(int row) const
    {
        QAbstractItemModel *model = view->documentsView()->model();
        return std::unique_ptr<QMimeData>(model->mimeData({model->index(row, 0)}));
    }
    std::unique_ptr<QMimeData> groupDrag(int row) const
    {
        QAbstractItemModel *model = view->groupsView()->model();
        return std::unique_ptr<QMimeData>(model->mimeData({model->index(row, 0)}));
    }
};

std::unique_ptr<QMimeData> filesDrag(const QStringList &paths)
{
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls.append(QUrl::fromLocalFile(path));
    data->setUrls(urls);
    return data;
}

// All three actions are offered so the view is free to choose any of them.
constexpr Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;

// A drag from outside the window enters `viewport` at `position` and is dropped there; answers
// whether the view accepted the drag while it hovered.
bool dragAndDrop(QWidget *viewport, const QMimeData &data, QPoint position)
{
    // Only enter and drop are sent, with no move events between them; the answer is whether the
    // enter was accepted, not the drop.
    QDragEnterEvent enter(position, offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDropEvent drop(QPointF(position), offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    return enter.isAccepted();
}

// Typed text, letters beyond ASCII too, as the keyboard sends it.
void type(QWidget *widget, const QString &text)
{
    for (const QChar letter : text) {
        // Key code 0 with only the text set, so letters with no key code of their own, such as ü,
        // still reach the widget.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(letter));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(letter));
        QApplication::sendEvent(widget, &release);
    }
}

bool waitForSheet(MainViewWidget *view, const QString &name)
{
    // False once qWaitFor's timeout runs out without a sheet of that object name.
    return QTest::qWaitFor([&] { return view->openSheet() && view->openSheet()->objectName() == name; });
}

// One value per row of badDropsChangeNothing_data, choosing the drag data, its target and its
// position.
enum class Drop {
    Nothing,
    NothingOnGroups,
    MissingPath,
    ArchivePackage,
    InsideArchivePackage,
    PackageOnGroups,
    MissingFolderOnGroups,
    Fifo,
    Device,
    RecordOntoItsOwnGroup,
};

} // namespace

class TestMainViewWidget : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { qputenv("VELLORA_TIME_SCALE", "0.01"); }

    void cleanup()
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            delete widget;
    }

    void badDropsChangeNothing_data()
    {
        QTest::addColumn<Drop>("kind");
        QTest::addColumn<bool>("dragAccepted");
        QTest::addColumn<int>("alerts");
        QTest::newRow("nothing on the documents") << Drop::Nothing << false << 0;
        QTest::newRow("nothing on the groups") << Drop::NothingOnGroups << false << 0;
        QTest::newRow("missing path") << Drop::MissingPath << true << 0;
        QTest::newRow("the archive package") << Drop::ArchivePackage << true << 0;
        QTest::newRow("a file inside the package") << Drop::InsideArchivePackage << true << 0;
        QTest::newRow("the package as a folder group") << Drop::PackageOnGroups << true << 0;
        QTest::newRow("missing folder as a group") << Drop::MissingFolderOnGroups << true << 0;
        QTest::newRow("fifo") << Drop::Fifo << true << 1;
        QTest::newRow("device") << Drop::Device << true << 1;
        QTest::newRow("record onto its own group") << Drop::RecordOntoItsOwnGroup << true << 0;
    }

    void badDropsChangeNothing()
    {
        QFETCH(Drop, kind);
        QFETCH(bool, dragAccepted);
        QFETCH(int, alerts);
        ArchiveInWindow archive;
        QVERIFY(archive.open());
        const QString package = archive.document().packagePath();
        const QString fifo = archive.folder.filePath(u"pipe.txt"_s);
        // A named pipe in the case's own folder; mkfifo answering 0 means it was created.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const QPoint belowGroups = archive.belowTheRows(archive.groupsViewport());

        std::unique_ptr<QMimeData> data;
        // Documents viewport at (40, 40) unless a case below picks the groups or a row.
        QWidget *target = archive.documentsViewport();
        QPoint position(40, 40);
        switch (kind) {
        case Drop::Nothing:
            data = std::make_unique<QMimeData>();
            break;
        case Drop::NothingOnGroups:
            data = std::make_unique<QMimeData>();
            target = archive.groupsViewport();
            break;
        case Drop::MissingPath:
            data = filesDrag({archive.folder.filePath(u"gone.pdf"_s)});
            break;
        case Drop::ArchivePackage:
            data = filesDrag({package});
            break;
        case Drop::InsideArchivePackage:
            data = filesDrag({QDir(package).filePath(u"Vellora.vlrdb"_s)});
            break;
        case Drop::PackageOnGroups:
            data = filesDrag({package});
            target = archive.groupsViewport();
            position = belowGroups;
            break;
        case Drop::MissingFolderOnGroups:
            data = filesDrag({archive.folder.filePath(u"gone"_s)});
            target = archive.groupsViewport();
            position = belowGroups;
            break;
        case Drop::Fifo:
            data = filesDrag({fifo});
            break;
        case Drop::Device:
            data = filesDrag({u"/dev/zero"_s});
            break;
        case Drop::RecordOntoItsOwnGroup:
            data = archive.recordDrag(0);
            target = archive.groupsViewport();
            position = archive.groupRowCenter(0);
            break;
        }
        QCOMPARE(dragAndDrop(target, *data, position), dragAccepted);
        // The drop is taken once the drag has ended; the sheet would follow a moment later.
        QTest::qWait(60);
        // Nothing may change: the summary, the single record, no sheet, not busy, and new-document
        // still enabled afterwards.
        QCOMPARE(archive.summary(), ArchiveInWindow::initial());
        QCOMPARE(archive.document().allDocuments().size(), 1);
        QVERIFY(archive.view->openSheet() == nullptr);
        QVERIFY(!archive.view->isBusy());
        // An unreadable file is named in an alert; the other drops are simply refused.
        QCOMPARE(archive.started.presenter.alerts.size(), alerts);
        QVERIFY(archive.window->actions().action(u"mainViewNewDocumentAction:"_s)->isEnabled());
    }

    void dropsArchiveAndMove_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one file on the documents")
            << u"one file"_s << u"documentSheet"_s << u"Bank: Brief, Miete | Reisen:  | Steuer: "_s;
        QTest::newRow("two files on the documents")
            << u"two files"_s << u"batchSheet"_s << u"Bank: Brief, Karte, Miete | Reisen:  | Steuer: "_s;
        QTest::newRow("a folder on the groups")
            << u"folder"_s << u"batchSheet"_s
            << u"Bank: Miete | Reisen:  | Steuer:  | Belege: Brief, Karte"_s;
        // Locks do not stop a record moved by hand.
        QTest::newRow("record onto the locked group")
            << u"record"_s << QString() << u"Bank:  | Reisen:  | Steuer: Miete"_s;
        QTest::newRow("group below the others")
            << u"group"_s << QString() << u"Reisen:  | Steuer:  | Bank: Miete"_s;
    }

    void dropsArchiveAndMove()
    {
        QFETCH(QString, kind);
        QFETCH(QString, sheet);
        QFETCH(QString, expected);
        ArchiveInWindow archive;
        QVERIFY(archive.open());
        // Both files are written to in/Belege, so dropping their folder gives the group Belege.
        const QString brief = archive.file(u"Belege/Brief.txt"_s);
        const QString karte = archive.file(u"Belege/Karte.txt"_s, "Karte\n");
        std::unique_ptr<QMimeData> data;
        // The folder and group rows use this target and position as they are; the others override
        // them.
        QWidget *target = archive.groupsViewport();
        QPoint position = archive.belowTheRows(target);
        if (kind == u"one file") {
            data = filesDrag({brief});
            target = archive.documentsViewport();
        } else if (kind == u"two files") {
            data = filesDrag({brief, karte});
            target = archive.documentsViewport();
        } else if (kind == u"folder") {
            data = filesDrag({QFileInfo(brief).absolutePath()});
        } else if (kind == u"record") {
            data = archive.recordDrag(0);
            // Row 2 is the locked Steuer.
            position = archive.groupRowCenter(2);
        } else {
            data = archive.groupDrag(0);
        }
        QVERIFY(dragAndDrop(target, *data, position));
        if (!sheet.isEmpty()) {
            QVERIFY(waitForSheet(archive.view, sheet));
            // The close button keeps what the sheet created.
            archive.view->openSheet()->closeButton()->click();
        }
        // QTRY because the change is applied after the sheet has closed.
        QTRY_COMPARE(archive.summary(), expected);
        QTRY_VERIFY(archive.view->openSheet() == nullptr);
        QVERIFY(!archive.view->isBusy());
    }

    void documentSheetEnds_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("kept");
        QTest::newRow("Close button") << u"close"_s << true;
        QTest::newRow("Return in a field") << u"return"_s << true;
        QTest::newRow("Cancel button") << u"cancel"_s << false;
        QTest::newRow("Escape") << u"escape"_s << false;
    }

    // Close and Return keep the new record with the typed title and voucher; Cancel and Escape
    // drop it, leaving the initial summary.
    void documentSheetEnds()
    {
        QFETCH(QString, how);
        QFETCH(bool, kept);
        ArchiveInWindow archive;
        QVERIFY(archive.open());
        archive.mainView().receivedDroppedFiles({archive.file(u"Scan.txt"_s)});
        QVERIFY(waitForSheet(archive.view, u"documentSheet"_s));
        Sheet *sheet = archive.view->openSheet();
        QVERIFY(sheet->cancelButton());
        auto *title = sheet->findChild<QLineEdit *>(u"documentTitleField"_s);
        auto *voucher = sheet->findChild<QLineEdit *>(u"documentVoucherField"_s);
        QVERIFY(title && voucher);
        // selectAll first, so the typed text replaces the proposed title instead of adding to it.
        title->selectAll();
        QTest::keyClicks(title, u"Rechnung Mai"_s);
        voucher->selectAll();
        QTest::keyClicks(voucher, u"B-17"_s);
        if (how == u"close")
            sheet->closeButton()->click();
        else if (how == u"cancel")
            sheet->cancelButton()->click();
        else
            QTest::keyClick(voucher, how == u"return" ? Qt::Key_Return : Qt::Key_Escape);
        QTRY_VERIFY(archive.view->openSheet() == nullptr);
        QCOMPARE(archive.summary(),
                 kept ? u"Bank: Miete, Rechnung Mai | Reisen:  | Steuer: "_s : ArchiveInWindow::initial());
        if (kept) {
            // The record lands in the first group, Bank, because open() selected it.
            const VelloraDocumentList records = archive.document().allGroups().first()->documents();
            const auto found = std::find_if(records.cbegin(), records.cend(), [](const auto &record) {
                return record->title() == u"Rechnung Mai";
            });
            QVERIFY(found != records.cend());
            QCOMPARE((*found)->slipNumber(), u"B-17"_s);
        }
    }

    void groupSheetEnds_data()
    {
        QTest::addColumn<int>("openKey");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("expected");
        // openKey 0: the menu's New Group.
        QTest::newRow("new, Return") << 0 << int(Qt::Key_Return)
                                     << u"Bank: Miete | Reisen:  | Steuer:  | Post: "_s;
        QTest::newRow("new, Escape") << 0 << int(Qt::Key_Escape) << ArchiveInWindow::initial();
        // Nothing can be taken back from a group that was there before: Escape keeps the edit.
        QTest::newRow("edited from F2, Escape")
            << int(Qt::Key_F2) << int(Qt::Key_Escape) << u"Post: Miete | Reisen:  | Steuer: "_s;
        QTest::newRow("edited from Return, Return")
            << int(Qt::Key_Return) << int(Qt::Key_Return) << u"Post: Miete | Reisen:  | Steuer: "_s;
    }

    // openKey 0 triggers the menu's New Group; F2 or Return on the focused groups list edits the
    // selected group, Bank. Only a new group's sheet has a Cancel button.
    void groupSheetEnds()
    {
        QFETCH(int, openKey);
        QFETCH(int, key);
        const bool newGroup = openKey == 0;
        QFETCH(QString, expected);
        ArchiveInWindow archive;
        QVERIFY(archive.open());
        if (newGroup) {
            archive.window->actions().action(u"mainViewNewGroupAction:"_s)->trigger();
        } else {
            archive.view->groupsView()->setFocus();
            QTest::keyClick(archive.view->groupsView(), Qt::Key(openKey));
        }
        QVERIFY(waitForSheet(archive.view, u"groupSheet"_s));
        Sheet *sheet = archive.view->openSheet();
        QCOMPARE(sheet->cancelButton() != nullptr, newGroup);
        auto *title = sheet->findChild<QLineEdit *>(u"groupTitleField"_s);
        QVERIFY(title);
        title->selectAll();
        QTest::keyClicks(title, u"Post"_s);
        // Return in the description is a line break, not the end of the sheet.
        auto *description = sheet->findChild<QPlainTextEdit *>(u"groupDescriptionField"_s);
        // The description field is looked up and its checks run only when it exists.
        if (description) {
            QTest::keyClicks(description, u"a"_s);
            QTest::keyClick(description, Qt::Key_Return);
            QTest::keyClicks(description, u"b"_s);
            QVERIFY(archive.view->openSheet() != nullptr);
            QCOMPARE(description->toPlainText().count(u'\n'), 1);
        }
        // The ending key goes to the title field, where Return and Escape end the sheet.
        QTest::keyClick(title, Qt::Key(key));
        QTRY_VERIFY(archive.view->openSheet() == nullptr);
        QCOMPARE(archive.summary(), expected);
    }

    // Two dropped files join Miete in Bank, giving 3 records; the comment goes only to the 2 new
    // ones.
    void batchSheetGivesEveryRecordItsFields()
    {
        ArchiveInWindow archive;
        QVERIFY(archive.open());
        const QStringList files{archive.file(u"a.txt"_s), archive.file(u"b.txt"_s, "b")};
        QVERIFY(dragAndDrop(archive.documentsViewport(), *filesDrag(files), {40, 40}));
        QVERIFY(waitForSheet(archive.view, u"batchSheet"_s));
        Sheet *sheet = archive.view->openSheet();
        QVERIFY(sheet->cancelButton());
        // The comment has the focus a moment after the sheet opened.
        auto *comment = sheet->findChild<QLineEdit *>(u"batchCommentField"_s);
        QVERIFY(comment);
        QTRY_VERIFY(comment->hasFocus());
        QTest::keyClicks(comment, u"Quartal"_s);
        sheet->closeButton()->click();
        QTRY_VERIFY(archive.view->openSheet() == nullptr);
        const VelloraDocumentList records = archive.document().allGroups().first()->documents();
        QCOMPARE(records.size(), 3);
        int commented = 0;
        for (const auto &record : records)
            commented += record->comment().contains(u"Quartal"_s) ? 1 : 0;
        QCOMPARE(commented, 2);
    }

    void typedLettersFindATitle_data()
    {
        QTest::addColumn<bool>("groups");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("found");
        QTest::newRow("groups, first letters") << true << u"st"_s << u"Steuer"_s;
        QTest::newRow("groups, any case") << true << u"REI"_s << u"Reisen"_s;
        QTest::newRow("documents, first letters") << false << u"ze"_s << u"Zeta"_s;
        QTest::newRow("documents, umlaut") << false << u"ü"_s << u"Übersicht"_s;
    }

    void typedLettersFindATitle()
    {
        QFETCH(bool, groups);
        QFETCH(QString, typed);
        QFETCH(QString, found);
        ArchiveInWindow archive;
        QVERIFY(archive.open());
        // Three files open the batch sheet, which is closed with its close button to keep them.
        archive.mainView().receivedDroppedFiles({archive.file(u"Anna.txt"_s),
                                                 archive.file(u"Zeta.txt"_s, "z"),
                                                 archive.file(u"Übersicht.txt"_s, "u")});
        QVERIFY(waitForSheet(archive.view, u"batchSheet"_s));
        archive.view->openSheet()->closeButton()->click();
        QTRY_VERIFY(archive.view->openSheet() == nullptr);
        QTableView *list = groups ? archive.view->groupsView() : archive.view->documentsView();
        list->setFocus();
        // A click on another column first: the search still looks at the titles.
        list->setCurrentIndex(list->model()->index(0, 0));
        type(list, typed);
        // The typed letters must select exactly one row.
        const QModelIndexList rows = list->selectionModel()->selectedRows();
        QCOMPARE(rows.size(), 1);
        // Groups keep their titles in column 1, documents in column 2.
        const int title = groups ? 1 : 2;
        QCOMPARE(list->model()->index(rows.first().row(), title).data().toString(), found);
    }

    // Reading many files: a determinate bar with Cancel while the window stays live; Cancel, or
    // closing the window, leaves the archive as it was.
    void longImportsCancel_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::addColumn<bool>("closeWindow");
        QTest::newRow("files, Cancel") << false << false;
        QTest::newRow("folder, Cancel") << true << false;
        QTest::newRow("files, window closed") << false << true;
    }

    // 1000 files make the import run long enough that it is still building, with the bar's value
    // below its maximum, when the checks run. While it runs every archive command is off. Closing
    // the window leaves the stored package with its 1 record and 3 groups, and Cancel stops at
    // once and leaves the initial summary.
    void longImportsCancel()
    {
        QFETCH(bool, folder);
        QFETCH(bool, closeWindow);
        ArchiveInWindow archive;
        QVERIFY(archive.open());
        constexpr int count = 1000;
        QStringList files;
        for (int index = 0; index < count; ++index)
            files.append(archive.file(u"many/%1.txt"_s.arg(index), QByteArray::number(index)));
        if (folder)
            QVERIFY(dragAndDrop(archive.groupsViewport(),
                                *filesDrag({QFileInfo(files.first()).absolutePath()}),
                                archive.belowTheRows(archive.groupsViewport())));
        else
            QVERIFY(dragAndDrop(archive.documentsViewport(), *filesDrag(files), {40, 40}));
        QTRY_VERIFY(archive.mainView().isBuildingBatch());
        auto *bar = archive.view->findChild<QProgressBar *>(u"busyProgress"_s);
        auto *cancel = archive.view->findChild<QPushButton *>(u"busyCancelButton"_s);
        QVERIFY(bar && cancel);
        QVERIFY(archive.view->isBusy());
        QCOMPARE(bar->maximum(), count);
        QVERIFY(bar->value() < count);
        QVERIFY(cancel->isVisible());
        for (QAction *command : archive.window->actions().archiveCommands())
            QVERIFY2(!command->isEnabled(), qPrintable(command->objectName()));

        if (closeWindow) {
            QPointer<ArchiveWindow> window = archive.window;
            const QString package = archive.document().packagePath();
            window->close();
            QTRY_VERIFY(window.isNull());
            // A separate read-only Document shows what reached the disk, not what the closed
            // window held.
            Document stored;
            stored.setReadOnly(true);
            DocumentError error;
            QVERIFY(stored.readFromURL(package, u"Vellora Document"_s, &error));
            QCOMPARE(stored.allDocuments().size(), 1);
            QCOMPARE(stored.allGroups().size(), 3);
            return;
        }
        QTest::mouseClick(cancel, Qt::LeftButton);
        // Cancelling is immediate: the batch stops and the view is no longer busy before the event
        // loop runs again.
        QVERIFY(!archive.mainView().isBuildingBatch());
        QVERIFY(!archive.view->isBusy());
        // The wait shows that no sheet opens for the files read before the cancel.
        QTest::qWait(60);
        QVERIFY(archive.view->openSheet() == nullptr);
        QCOMPARE(archive.summary(), ArchiveInWindow::initial());
        for (const QString &name :
             {u"mainViewNewGroupAction:"_s, u"mainViewNewDocumentAction:"_s, u"mainViewExportGroupAction:"_s})
            QVERIFY2(archive.window->actions().action(name)->isEnabled(), qPrintable(name));
    }

    // The commands grey out while an export runs and come back by themselves when it ends.
    void exportDisablesTheCommandsWhileItRuns()
    {
        ArchiveInWindow archive;
        QVERIFY(archive.open());
        archive.started.presenter.fileAnswers = {{archive.folder.filePath(u"Export"_s)}};
        QAction *exportGroup = archive.window->actions().action(u"mainViewExportGroupAction:"_s);
        QVERIFY(exportGroup->isEnabled());
        // The export is already running when trigger returns; while it runs every archive command,
        // the move menu and moveGroupDown are off. When it ends they come back without
        // updateActions being called, and the Export path exists.
        exportGroup->trigger();
        QVERIFY(archive.mainView().isExporting());
        for (QAction *command : archive.window->actions().archiveCommands())
            QVERIFY2(!command->isEnabled(), qPrintable(command->objectName()));
        QVERIFY(!archive.window->actions().moveToGroupMenu()->isEnabled());
        QVERIFY(!archive.window->actions().action(u"moveGroupDown"_s)->isEnabled());
        QTRY_VERIFY(!archive.mainView().isExporting());
        QVERIFY(!archive.view->isBusy());
        QVERIFY(exportGroup->isEnabled());
        QVERIFY(archive.window->actions().action(u"moveGroupDown"_s)->isEnabled());
        QVERIFY(QFileInfo::exists(archive.folder.filePath(u"Export"_s)));
    }
};

QTEST_MAIN(TestMainViewWidget)
#include "tst_mainviewwidget.moc"
