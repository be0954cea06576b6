/*
 * Fills a new archive with four sample groups and twenty records, then pictures the main view with
 * a record selected, each of its sheets, and its busy and progress states, and finally empties the
 * archive again. sampleGroups builds the model objects and parents them to the document's
 * container. shootMainView installs them, drives the MainViewWidget through its selection, sheet
 * and progress calls, and hands each state to the Shooter. Sheets are pictured through shootSheet,
 * which ends each sheet before the next one opens. The batch sheet takes its text from the main
 * view's shared BatchFields, which have to be filled before that sheet opens and reset after it
 * closes.
 */
#include "app/archivewindow/archivewindow.h"
#include "app/archivewindow/mainviewwidget.h"
#include "app/sheets/sheet.h"
#include "localize/localizedstring.h"
#include "manage/mainview.h"
#include "model/velloracontainer.h"
#include "model/velloradocument.h"
#include "model/velloragroup.h"
#include "package/document.h"
#include "scenes.h"
#include "shooter.h"

#include <QCoreApplication>
#include <QMimeDatabase>

using namespace Qt::StringLiterals;

namespace {

// One sample record: its shown title, its file name with extension, the MIME type its file kind is
// looked up from, and the values copied straight onto the record.
struct SampleRecord
{
    QString title;
    QString name;
    QString mimeType;
    qint64 size;
    QStringList tags;
    qint64 color;
    bool locked;
};

// Seconds since 1 January 2001 at the start of 2026.
constexpr qint64 start2026 = 788918400;

// All twenty records go into the first group. The main view scene selects the fourth of them, so
// this list needs at least four entries.
const SampleRecord samples[] = {
    {u"Stromrechnung Januar"_s, u"strom-01.pdf"_s, u"application/pdf"_s, 184320, {u"Strom"_s}, 7, false},
    {u"Miete Februar"_s, u"miete-02.pdf"_s, u"application/pdf"_s, 96256, {u"Miete"_s}, 2, true},
    {u"Tankquittung A7"_s, u"tank.jpg"_s, u"image/jpeg"_s, 1843200, {u"Kfz"_s}, 7, false},
    {u"Werkstatt Inspektion"_s, u"werkstatt.pdf"_s, u"application/pdf"_s, 402432, {u"Kfz"_s}, 4, false},
    {u"Angebot Büromöbel"_s,
     u"angebot.docx"_s,
     u"application/vnd.openxmlformats-officedocument.wordprocessingml.document"_s,
     53248,
     {u"Büro"_s},
     7,
     false},
    {u"Reisekosten März"_s,
     u"reise.xlsx"_s,
     u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"_s,
     28672,
     {u"Reisen"_s, u"Steuer"_s},
     5,
     false},
    {u"Hotel München"_s, u"hotel.pdf"_s, u"application/pdf"_s, 211968, {u"Reisen"_s}, 7, false},
    {u"Bahnticket Köln"_s, u"bahn.png"_s, u"image/png"_s, 640000, {u"Reisen"_s}, 7, false},
    {u"Notiz Steuerberater"_s, u"notiz.txt"_s, u"text/plain"_s, 2048, {u"Steuer"_s}, 3, false},
    {u"Lizenz Software"_s, u"lizenz.pdf"_s, u"application/pdf"_s, 77824, {u"Büro"_s}, 7, true},
    {u"Porto Quartal 1"_s, u"porto.pdf"_s, u"application/pdf"_s, 45056, {}, 7, false},
    {u"Telefon April"_s, u"telefon.pdf"_s, u"application/pdf"_s, 133120, {u"Büro"_s}, 6, false},
    {u"Versicherung Kfz"_s, u"versicherung.pdf"_s, u"application/pdf"_s, 358400, {u"Kfz"_s}, 1, true},
    {u"Gutschrift Lieferant"_s, u"gutschrift.rtf"_s, u"application/rtf"_s, 18432, {}, 7, false},
    {u"Quittung Bewirtung"_s, u"bewirtung.jpg"_s, u"image/jpeg"_s, 1228800, {u"Steuer"_s}, 7, false},
    {u"Druckerpatronen"_s, u"patronen.pdf"_s, u"application/pdf"_s, 66560, {u"Büro"_s}, 7, false},
    {u"Mahnung Mai"_s, u"mahnung.pdf"_s, u"application/pdf"_s, 91136, {}, 2, false},
    {u"Fortbildung Seminar"_s, u"seminar.pdf"_s, u"application/pdf"_s, 250880, {u"Steuer"_s}, 4, false},
    {u"Parkschein Flughafen"_s, u"park.png"_s, u"image/png"_s, 512000, {u"Reisen"_s}, 7, false},
    {u"Kontoauszug Juni"_s, u"konto-06.pdf"_s, u"application/pdf"_s, 172032, {u"Bank"_s}, 7, true},
};

// Makes four groups under the document's container and puts every sample record into the first
// one. The other three groups stay empty and only appear in the group list and the group sheet.
VelloraGroupList sampleGroups(Document &document)
{
    const QMimeDatabase mimeTypes;
    VelloraGroupList groups;
    const std::tuple<QString, qint64, bool> titles[] = {{u"Belege 2026"_s, 7, false},
                                                        {u"Bank"_s, 4, false},
                                                        {u"Kfz"_s, 1, false},
                                                        {u"Steuer 2025"_s, 2, true}};
    for (const auto &[title, color, locked] : titles) {
        auto group = VelloraGroup::create();
        group->setGroupTitle(title);
        group->setGroupColorTag(color);
        group->setIsLocked(locked);
        group->setParent(document.container().get());
        groups.append(group);
    }
    VelloraDocumentList records;
    int day = 3;
    for (const SampleRecord &sample : samples) {
        auto record = VelloraDocument::create();
        record->setTitle(sample.title);
        // The file name is split at its dots. The part before the first dot becomes the name and
        // everything after it becomes the extension, so "strom-01.pdf" gives "strom-01" and "pdf".
        record->setName(sample.name.section(u'.', 0, 0));
        record->setExtension(sample.name.section(u'.', 1));
        // The file kind is the MIME database's readable description of the type, not the type
        // string itself.
        record->setFileKind(mimeTypes.mimeTypeForName(sample.mimeType).comment());
        record->setFileSize(sample.size);
        record->setTags(sample.tags);
        record->setDocumentColorTag(sample.color);
        record->setIsLocked(sample.locked);
        // Numbers the slips by the count of records made so far, so the first record gets RE-100
        // and the twentieth gets RE-119.
        record->setSlipNumber(u"RE-%1"_s.arg(100 + records.size()));
        // Days run 3, 11, 19 and onward in steps of 8, so record i falls on day 3 + 8·i. The last
        // of the twenty lands on day 155, and its date is start2026 + 155·86400 seconds.
        record->setFileDate(Date(double(start2026 + qint64(day) * 86400)));
        day += 8;
        record->setParent(groups.first().get());
        records.append(record);
    }
    // The records are parented one by one above, and the group's list is set once here, after all
    // twenty exist.
    groups.first()->setDocuments(records);
    return groups;
}

// Handles pending events first so the open call just made has taken effect, then pictures the
// sheet the view reports as open and ends it. If no sheet is open, nothing is shot. The final
// event pass lets the close finish before the next scene opens another sheet.
void shootSheet(Shooter &shooter, MainViewWidget &view, const QString &name)
{
    QCoreApplication::processEvents();
    if (Sheet *sheet = view.openSheet()) {
        shooter.shoot(sheet, name);
        view.endSheet(0);
        QCoreApplication::processEvents();
    }
}

} // namespace

void shootMainView(Shooter &shooter, ArchiveWindow &window, Document &document)
{
    MainViewWidget *view = window.mainViewWidget();
    MainView *mainView = window.mainView();
    if (!view || !mainView)
        return;
    const VelloraGroupList groups = sampleGroups(document);
    document.container()->setGroups(groups);
    view->rearrangeGroups();
    view->selectGroup(groups.first());
    // Selects the fourth record of the first group; the same record is later passed to the record
    // sheet.
    view->selectDocument(groups.first()->documents().at(3));
    window.updateActions();
    QCoreApplication::processEvents();
    shooter.shoot(&window, u"mainview-filled"_s);

    view->openAddDocumentSheet(groups.first()->documents().at(3));
    shootSheet(shooter, *view, u"sheet-document"_s);

    // The batch sheet reads these fields when it opens, so they are filled beforehand. The title
    // puts a count of 3 in front of the localized label.
    BatchFields &batch = mainView->batchFields();
    batch.batchSheetTitle = u"3 "_s + localizedString(u"NEW_BATCH_LABEL"_s);
    batch.tagsBatchDocuments = {u"Steuer"_s};
    batch.commentBatchDocuments = u"Quartal 2"_s;
    view->openBatchSheet();
    shootSheet(shooter, *view, u"sheet-batch"_s);
    // Restores the default fields so that no later batch sheet shows the sample text.
    batch = BatchFields();

    view->openGroupSheet(groups.at(1), true);
    shootSheet(shooter, *view, u"sheet-group"_s);

    // The busy state is pictured on its own first, then together with the batch progress. Busy is
    // switched off before the export progress is shown.
    view->setBusy(true);
    QCoreApplication::processEvents();
    shooter.shoot(&window, u"mainview-busy"_s);
    view->showBatchProgress(140, 400);
    QCoreApplication::processEvents();
    shooter.shoot(&window, u"mainview-batch-progress"_s);
    view->setBusy(false);
    view->showExportProgress(7, 21);
    QCoreApplication::processEvents();
    shooter.shoot(&window, u"mainview-export-progress"_s);
    view->endExportProgress();

    // Empties the container again for the scenes that follow. Marking the change as autosaved
    // keeps these edits out of the unsaved-changes state that later code sees.
    document.container()->setGroups({});
    view->rearrangeGroups();
    document.updateChangeCount(Document::ChangeAutosaved);
}
