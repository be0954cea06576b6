/*
 * Tests PreviewPanelControl against a fake panel that records whether it is shown, how often the
 * list was focused and every PreviewItem it was given. The control reads the selection and beep
 * counter from the RecordsFixture's UI; reloadData hands the panel an item that may first be
 * Preparing while a copy of the stored file is written, so reloaded polls until a later state
 * arrives. The tests check toggling, that a record's copy is reused across reloads unless it was
 * changed, that same-named records keep their own bytes, and that an altered stored file yields
 * Unavailable.
 */
#include "recordsfixture.h"

#include "manage/previewpanelcontrol.h"

#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>

namespace {

// Records what the logic asks of the panel.
class FakePreviewPanelUi final : public PreviewPanelUi
{
public:
    bool isPreviewPanelShown() const override { return shown; }
    void showPreviewPanel() override { shown = true; }
    void hidePreviewPanel() override { shown = false; }
    void focusDocumentsList() override { ++listFocused; }
    void showPreviewItem(const PreviewItem &item) override { items.append(item); }

    bool shown = false;
    int listFocused = 0;
    QList<PreviewItem> items;
};

// The file's inode: a copy written afresh replaces the file by a new one.
ino_t inodeOf(const QString &path)
{
    // stat fills status only on success, so 0 stands for a failed stat, which the tests reject.
    struct stat status = {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

// panel is declared before control, so it exists when control is built from ui and panel.
struct PreviewFixture : RecordsFixture
{
    FakePreviewPanelUi panel;
    PreviewPanelControl control{ui, panel};

    // Reloads and waits for the copy; the item the panel was last given.
    PreviewItem reloaded()
    {
        control.reloadData();
        // qWaitFor polls while processing events until the last item has left Preparing or its
        // default timeout passes; on timeout a default PreviewItem is returned.
        if (!QTest::qWaitFor([this] {
                return !panel.items.isEmpty() && panel.items.last().state != PreviewItem::State::Preparing;
            }))
            return {};
        return panel.items.last();
    }
};

} // namespace

class TestPreviewPanelControl : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Without a record the command beeps once while the space bar stays silent; with one, the
    // command also focuses the documents list and the space bar does not. With a record both show
    // the panel and hand it one item.
    void commandTogglesOnlyWithARecord_data()
    {
        QTest::addColumn<bool>("recordSelected");
        QTest::addColumn<bool>("spaceBar");
        QTest::addColumn<int>("beeps");
        QTest::addColumn<int>("listFocused");
        QTest::addColumn<bool>("shownAfterFirst");
        QTest::newRow("command without record") << false << false << 1 << 0 << false;
        QTest::newRow("command with record") << true << false << 0 << 1 << true;
        QTest::newRow("space without record") << false << true << 0 << 0 << false;
        QTest::newRow("space with record") << true << true << 0 << 0 << true;
    }

    void commandTogglesOnlyWithARecord()
    {
        QFETCH(bool, recordSelected);
        QFETCH(bool, spaceBar);
        PreviewFixture fixture;
        const auto record = fixture.addRecord(u"note.txt"_qs, "hello");
        QVERIFY(record);
        if (recordSelected)
            fixture.ui.selected = record;
        const auto press = [&] {
            if (spaceBar)
                fixture.control.didPressSpacebarForTableView();
            else
                fixture.control.generateQuickLook();
        };

        press();
        QTEST(fixture.ui.beeps, "beeps");
        QTEST(fixture.panel.listFocused, "listFocused");
        QTEST(fixture.panel.shown, "shownAfterFirst");
        QCOMPARE(fixture.control.numberOfPreviewItems(), recordSelected ? 1 : 0);
        QCOMPARE(fixture.panel.items.isEmpty(), !recordSelected);

        // The second press hides what the first showed.
        press();
        // Cases that never showed the panel still read false here.
        QCOMPARE(fixture.panel.shown, false);
    }

    // The same record reloaded twice, or again after another record, keeps the inode of its first
    // copy, so that copy is not rewritten.
    void copyIsWrittenOncePerRecord()
    {
        PreviewFixture fixture;
        const auto record = fixture.addRecord(u"note.txt"_qs, "the stored words");
        QVERIFY(record);
        fixture.ui.selected = record;

        const PreviewItem first = fixture.reloaded();
        QCOMPARE(first.state, PreviewItem::State::Ready);
        QCOMPARE(first.fileName, u"note.txt"_qs);
        QCOMPARE(RecordsFixture::contents(first.path), QByteArray("the stored words"));
        const ino_t written = inodeOf(first.path);
        QVERIFY(written != 0);

        // Selecting the same record again shows the same copy, not a new one.
        const PreviewItem again = fixture.reloaded();
        QCOMPARE(again.state, PreviewItem::State::Ready);
        QCOMPARE(again.path, first.path);
        QCOMPARE(inodeOf(again.path), written);

        // Another record in between leaves this record's copy in place.
        const auto other = fixture.addRecord(u"other.txt"_qs, "other words");
        QVERIFY(other);
        fixture.ui.selected = other;
        QCOMPARE(fixture.reloaded().state, PreviewItem::State::Ready);
        fixture.ui.selected = record;
        QCOMPARE(fixture.reloaded().path, first.path);
        QCOMPARE(inodeOf(first.path), written);

        // A copy changed behind the panel's back is not trusted.
        {
            // Overwrites the copy with 19 different bytes; the next reload must bring back the
            // stored bytes.
            QFile copy(first.path);
            QVERIFY(copy.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(copy.write("other words, longer"), qint64(19));
        }
        QCOMPARE(RecordsFixture::contents(fixture.reloaded().path), QByteArray("the stored words"));
    }

    void recordsOfOneNameEachShowTheirOwnBytes()
    {
        PreviewFixture fixture;
        const auto first = fixture.addRecord(u"scan.txt"_qs, "first record");
        QVERIFY(first);
        // The fixture's in folder is cleared before a second scan.txt is added.
        QDir(fixture.dir.filePath(u"in"_qs)).removeRecursively();
        const auto second = fixture.addRecord(u"scan.txt"_qs, "second record");
        QVERIFY(second);

        // Visiting first, second and first again checks that the second record's copy never
        // replaces the first's.
        for (const auto &[record, bytes] :
             {std::pair{first, QByteArray("first record")}, std::pair{second, QByteArray("second record")},
              std::pair{first, QByteArray("first record")}}) {
            fixture.ui.selected = record;
            const PreviewItem item = fixture.reloaded();
            QCOMPARE(item.state, PreviewItem::State::Ready);
            QCOMPARE(RecordsFixture::contents(item.path), bytes);
        }
    }

    void alteredStoredFileLeavesNoCopy()
    {
        PreviewFixture fixture;
        const auto intact = fixture.addRecord(u"note.txt"_qs, "the stored words");
        QVERIFY(intact);
        QDir(fixture.dir.filePath(u"in"_qs)).removeRecursively();
        const auto altered = fixture.addRecord(u"note.txt"_qs, "words about to change");
        QVERIFY(altered);
        // altered's stored file is damaged after import, while intact keeps its bytes under the
        // same file name.
        QVERIFY(RecordsFixture::alterStoredFile(*altered));

        fixture.ui.selected = intact;
        const PreviewItem shown = fixture.reloaded();
        QCOMPARE(shown.state, PreviewItem::State::Ready);

        // The other record's copy of the same name must not stand in for the altered one.
        fixture.ui.selected = altered;
        const PreviewItem refused = fixture.reloaded();
        QCOMPARE(refused.state, PreviewItem::State::Unavailable);
        QCOMPARE(refused.fileName, u"note.txt"_qs);
        QVERIFY(!refused.reason.isEmpty());
        // After refusing the altered record, nothing remains at the path that was shown for
        // intact.
        QVERIFY(!QFileInfo::exists(shown.path));
    }

    void noSelectionShowsNothing()
    {
        PreviewFixture fixture;
        fixture.control.reloadData();
        // With nothing selected the panel still gets exactly one item, in state None.
        QCOMPARE(fixture.panel.items.size(), 1);
        QCOMPARE(fixture.panel.items.last().state, PreviewItem::State::None);
    }
};

QTEST_GUILESS_MAIN(TestPreviewPanelControl)
#include "tst_previewpanelcontrol.moc"
