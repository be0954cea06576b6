/*
 * Tests turning a folder into a new group of records, reached either through the open panel or
 * through a dropped path. Each test builds an ImportFixture with files under its in/ folder and
 * drives MainView through FolderGroups::start. Tests that expect success then wait until the fake
 * UI has shown one batch sheet. They check that sheet's records before closeAddBatchDocumentsSheet
 * files them into the new group or cancelAddBatchDocumentsSheet discards them. Failures never
 * reach a sheet; they are checked through the alerts the fake UI collects, with the document left
 * at its single fixture group.
 */
#include "fakemainviewui.h"
#include "importfixture.h"

#include "localize/localizedstring.h"
#include "manage/mainview.h"
#include "model/velloradocument.h"

#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// The two ways a folder reaches MainView; roads_data runs a test once for each value.
enum class Road { OpenPanel, DroppedPath };

// MainView is built from the fixture's document and the fake UI, so ui must stay declared before
// mainView. ui.group starts as the fixture's own group, which the tests compare against the newly
// made one.
struct FolderGroups : ImportFixture
{
    FakeMainViewUi ui;
    MainView mainView{document, ui};

    FolderGroups() { ui.group = group; }

    // For OpenPanel the folder is stored as the fake panel's answer before addFolderGroup runs; a
    // dropped path goes straight to createFolderGroupFromFolderPath.
    void start(Road road, const QString &folder)
    {
        if (road == Road::OpenPanel) {
            ui.chosenFolder = folder;
            mainView.addFolderGroup();
        } else {
            mainView.createFolderGroupFromFolderPath(folder);
        }
    }

    // Starts the road and waits for the batch sheet.
    bool sheetFor(Road road, const QString &folder)
    {
        start(road, folder);
        // The folder is read while the event loop turns, so qWaitFor polls for up to 120000 ms
        // until exactly one batch sheet has been shown; false means the sheet never came.
        return QTest::qWaitFor([this] { return ui.batchSheets == 1; }, 120000);
    }

    // Sorted so that comparisons don't depend on the order the batch was built in; the names are
    // the records' names, e.g. bahn.pdf for the file bahn.pdf.txt.
    QStringList batchNames() const
    {
        QStringList names;
        for (const auto &record : mainView.batchDocuments())
            names.append(record->name());
        names.sort();
        return names;
    }
};

} // namespace

class TestFolderGroups : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Set once before any test runs, so every MainView created later reads the same value.
    void initTestCase() { qputenv("VELLORA_TIME_SCALE", "0.001"); }

    // Shared data for the tests that run on both roads; their own _data slots forward here.
    void roads_data()
    {
        QTest::addColumn<Road>("road");
        QTest::newRow("open panel") << Road::OpenPanel;
        QTest::newRow("dropped folder") << Road::DroppedPath;
    }

    void folderBecomesAGroupOfItsOwnFiles_data() { roads_data(); }

    void folderBecomesAGroupOfItsOwnFiles()
    {
        QFETCH(Road, road);
        FolderGroups folders;
        // Two plain files, one file in a subfolder and one hidden file: only hotel and bahn.pdf
        // become records, so subfolders and dotfiles are not read and only the last suffix leaves
        // a name.
        folders.file(u"Reise/hotel.txt"_s, "Hotel 120 EUR");
        folders.file(u"Reise/bahn.pdf.txt"_s, "Bahn 49 EUR");
        folders.file(u"Reise/Belege/taxi.txt"_s, "Taxi");
        folders.file(u"Reise/.versteckt"_s, "hidden");
        // A trailing slash still names the group after the folder.
        QVERIFY(folders.sheetFor(road, folders.dir.filePath(u"in/Reise/"_s)));

        const VelloraGroupList groups = folders.document.allGroups();
        // The fixture's group plus the new one, which is appended last and becomes the UI's
        // current group.
        QCOMPARE(groups.size(), 2);
        const std::shared_ptr<VelloraGroup> made = groups.constLast();
        QCOMPARE(made->groupTitle(), u"Reise"_s);
        QCOMPARE(folders.ui.group, made);
        QCOMPARE(folders.batchNames(), (QStringList{u"bahn.pdf"_s, u"hotel"_s}));
        // The batch records already point at the new group, but the group lists none of them until
        // the sheet is closed.
        QCOMPARE(folders.mainView.batchDocuments().constFirst()->parent(), made.get());
        QVERIFY(made->documents().isEmpty());
        QVERIFY(!folders.ui.busy);
        QVERIFY(folders.ui.alerts.isEmpty());
        // The last progress report is 3 of 3 although only two records result.
        QCOMPARE(folders.ui.progress.constLast(), (std::pair<qsizetype, qsizetype>{3, 3}));

        // Closing files both records into the new group and writes one log entry for each; the
        // fixture's group gets nothing.
        folders.mainView.closeAddBatchDocumentsSheet();
        QCOMPARE(made->documentCount(), 2);
        QCOMPARE(folders.document.container()->logEntries().size(), 2);
        QVERIFY(folders.group->documents().isEmpty());
    }

    void cancelRemovesTheNewGroup()
    {
        FolderGroups folders;
        folders.file(u"Quittungen/a.txt"_s, "a");
        folders.file(u"Quittungen/b.txt"_s, "b");
        QVERIFY(folders.sheetFor(Road::DroppedPath, folders.dir.filePath(u"in/Quittungen"_s)));
        const VelloraDocumentList built = folders.mainView.batchDocuments();
        // Cancelling drops the new group and queues both built records' identifiers for deletion
        // in batch order, without any log entry.
        folders.mainView.cancelAddBatchDocumentsSheet();
        QCOMPARE(folders.document.allGroups(), VelloraGroupList{folders.group});
        QCOMPARE(folders.document.deleteIDSArray(),
                 (QStringList{built.at(0)->uniqueID(), built.at(1)->uniqueID()}));
        QVERIFY(folders.document.container()->logEntries().isEmpty());
    }

    void emptyFolderGivesAnEmptyBatch()
    {
        FolderGroups folders;
        // Leer holds only an empty subfolder, so the sheet opens with no records and its title
        // counts 0.
        QVERIFY(QDir().mkpath(folders.dir.filePath(u"in/Leer/Unterordner"_s)));
        QVERIFY(folders.sheetFor(Road::OpenPanel, folders.dir.filePath(u"in/Leer"_s)));
        QCOMPARE(folders.mainView.batchArrayCount(), 0);
        QCOMPARE(folders.mainView.batchFields().batchSheetTitle,
                 u"0 "_s + localizedString(u"NEW_BATCH_LABEL"_s));
        // Even an empty batch leaves its group behind once the sheet is closed.
        folders.mainView.closeAddBatchDocumentsSheet();
        QCOMPARE(folders.document.allGroups().constLast()->groupTitle(), u"Leer"_s);
    }

    // The true row stands for a panel that returned no folder; in the false row the archive was
    // never saved, and a folder is offered yet refused.
    void nothingHappensWithoutAFolder_data()
    {
        QTest::addColumn<bool>("firstSaveDone");
        QTest::newRow("panel cancelled") << true;
        QTest::newRow("archive never saved") << false;
    }

    void nothingHappensWithoutAFolder()
    {
        QFETCH(bool, firstSaveDone);
        FolderGroups folders;
        folders.settings().setIsFirstSaveDone(firstSaveDone);
        // The fake panel answers with nothing when the archive was saved and with a real folder
        // when it was not, so the second row shows that an unsaved archive alone stops the import
        // with one alert.
        folders.ui.chosenFolder = firstSaveDone ? std::nullopt : std::optional(folders.dir.path());
        folders.mainView.addFolderGroup();
        // Gives any queued work 50 ms to run before checking that nothing was created.
        QTest::qWait(50);
        QCOMPARE(folders.document.allGroups().size(), 1);
        QCOMPARE(folders.ui.batchSheets, 0);
        QCOMPARE(folders.ui.alerts.size(), firstSaveDone ? 0 : 1);
    }

    void unreadableFolderMakesNoGroup_data() { roads_data(); }

    void unreadableFolderMakesNoGroup()
    {
        QFETCH(Road, road);
        FolderGroups folders;
        const QString folder = folders.dir.filePath(u"in/Weg"_s);
        QVERIFY(QDir().mkpath(folder));
        // The folder is removed after start and before it is read; QTRY_COMPARE then polls until
        // the critical alert arrives.
        folders.start(road, folder);
        // Gone between the choice and the reading.
        QVERIFY(QDir(folder).removeRecursively());
        QTRY_COMPARE(folders.ui.alerts.size(), 1);
        const AlertRequest alert = folders.ui.alerts.constFirst();
        QCOMPARE(alert.style, AlertRequest::Style::Critical);
        QVERIFY(alert.text.startsWith(localizedString(u"FOLDER_NOT_READABLE_ALERT"_s)));
        // The alert names the missing folder's full path; on failure the whole text is printed.
        QVERIFY2(alert.text.contains(folder), qPrintable(alert.text));
        QCOMPARE(folders.document.allGroups().size(), 1);
        QVERIFY(!folders.ui.busy);
        QCOMPARE(folders.ui.batchSheets, 0);
    }

    // An archive package is one document, not a folder of files: not even the open archive
    // becomes a group, whatever its name.
    void packageIsNoFolderGroup_data()
    {
        QTest::addColumn<Road>("road");
        QTest::addColumn<bool>("openArchive");
        QTest::newRow("open archive, panel") << Road::OpenPanel << true;
        QTest::newRow("open archive, dropped") << Road::DroppedPath << true;
        QTest::newRow("renamed package, dropped") << Road::DroppedPath << false;
    }

    void packageIsNoFolderGroup()
    {
        QFETCH(Road, road);
        QFETCH(bool, openArchive);
        FolderGroups folders;
        // The open archive's own package, or for the last row a plain folder holding a copy of its
        // Vellora.vlrdb, which is refused just the same.
        QString package = folders.document.packagePath();
        if (!openArchive) {
            package = folders.dir.filePath(u"in/Kopie"_s);
            QVERIFY(QDir().mkpath(package));
            QVERIFY(QFile::copy(folders.document.packagePath() + u"/Vellora.vlrdb"_s,
                                package + u"/Vellora.vlrdb"_s));
        }
        folders.start(road, package);
        // Rejection is checked after a fixed 50 ms wait rather than by waiting for a sheet, since
        // none should open.
        QTest::qWait(50);
        QCOMPARE(folders.ui.alerts.size(), 1);
        QCOMPARE(folders.ui.alerts.constFirst().text, localizedString(u"File format not supported."_s));
        QCOMPARE(folders.document.allGroups().size(), 1);
        QCOMPARE(folders.ui.batchSheets, 0);
        QVERIFY(!folders.ui.busy);
    }

    // archived counts ok.txt plus the extra entry if it becomes a record; unreadable counts
    // entries named in the warning. A link to a file is archived (2, 0), a link to a folder is
    // skipped like a subfolder (1, 0), and the other four are reported and not archived (1, 1).
    void entriesThatCannotBeReadAreReported_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("archived");
        QTest::addColumn<int>("unreadable");
        QTest::newRow("named pipe") << u"fifo"_s << 1 << 1;
        QTest::newRow("link loop") << u"loop"_s << 1 << 1;
        QTest::newRow("dangling link") << u"dangling"_s << 1 << 1;
        QTest::newRow("link to a device") << u"device"_s << 1 << 1;
        QTest::newRow("link to a file") << u"file link"_s << 2 << 0;
        QTest::newRow("link to a folder") << u"folder link"_s << 1 << 0;
    }

    void entriesThatCannotBeReadAreReported()
    {
        QFETCH(QString, kind);
        QFETCH(int, archived);
        QFETCH(int, unreadable);
        FolderGroups folders;
        folders.file(u"Gemischt/ok.txt"_s, "lesbar");
        const QString entry = folders.dir.filePath(u"in/Gemischt/eintrag"_s);
        // A file outside the imported folder, used as the target of the file link.
        const QString outside = folders.file(u"draussen.txt"_s, "draussen");
        // Each row puts one entry named eintrag next to ok.txt: a named pipe, a link to itself, a
        // link to a missing path, a link to /dev/zero, a link to the outside file, or a link to
        // the fixture's folder.
        if (kind == u"fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(entry).constData(), 0600), 0);
        else if (kind == u"loop")
            QVERIFY(QFile::link(entry, entry));
        else if (kind == u"dangling")
            QVERIFY(QFile::link(folders.dir.filePath(u"gibt-es-nicht"_s), entry));
        else if (kind == u"device")
            QVERIFY(QFile::link(u"/dev/zero"_s, entry));
        else if (kind == u"file link")
            QVERIFY(QFile::link(outside, entry));
        else
            QVERIFY(QFile::link(folders.dir.path(), entry));

        QVERIFY(folders.sheetFor(Road::DroppedPath, folders.dir.filePath(u"in/Gemischt"_s)));
        QCOMPARE(folders.mainView.batchArrayCount(), archived);
        QCOMPARE(folders.mainView.unreadableBatchFiles().size(), unreadable);
        // Each row has at most one unreadable entry, so there is at most one warning, and its text
        // must name the entry's path.
        QCOMPARE(folders.ui.alerts.size(), unreadable);
        if (unreadable) {
            const AlertRequest alert = folders.ui.alerts.constFirst();
            QCOMPARE(alert.style, AlertRequest::Style::Warning);
            QVERIFY(alert.text.startsWith(localizedString(u"FILES_NOT_ARCHIVED_ALERT"_s)));
            QVERIFY2(alert.text.contains(entry), qPrintable(alert.text));
        }
        folders.mainView.closeAddBatchDocumentsSheet();
        // Closing files exactly the archived entries, so unreadable ones never reach the group.
        QCOMPARE(folders.document.allGroups().constLast()->documentCount(), archived);
    }

    void largeFolderReportsProgress()
    {
        FolderGroups folders;
        const int count = 150;
        for (int i = 0; i < count; ++i)
            folders.file(u"Viele/beleg-%1.txt"_s.arg(i), QByteArray::number(i));
        QVERIFY(folders.sheetFor(Road::DroppedPath, folders.dir.filePath(u"in/Viele"_s)));
        QCOMPARE(folders.mainView.batchArrayCount(), count);
        const auto progress = folders.ui.progress;
        QCOMPARE(progress.constLast(), (std::pair<qsizetype, qsizetype>{count, count}));
        // Progress must never move backwards and must end at 150 of 150.
        for (qsizetype i = 1; i < progress.size(); ++i)
            QVERIFY(progress.at(i - 1).first <= progress.at(i).first);
        QStringList expected;
        for (int i = 0; i < count; ++i)
            expected.append(u"beleg-%1"_s.arg(i));
        // Both lists are sorted as strings, so beleg-10 comes before beleg-2 on each side and the
        // order of reading doesn't matter.
        expected.sort();
        QCOMPARE(folders.batchNames(), expected);
    }
};

QTEST_MAIN(TestFolderGroups)
#include "tst_foldergroups.moc"
