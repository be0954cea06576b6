/*
 * Builds the complete audit log as a PDF and saves it. takeLogSnapshot copies out of the document
 * the archive title, the period, the archive facts, each entry's record identifier and text, and
 * the records. completeLogPDF turns the snapshot into print items: a cover, a heading that opens
 * the second page, and one marked block per entry. It then lays them out with a footer and renders
 * them, reporting progress and checking for cancellation. saveLogPDF asks for a place and writes
 * the bytes, and exportLogAction chains all of this on the calling thread.
 */
#include "integrity/logexport.h"

#include "localize/localizedstring.h"
#include "model/velloracontainer.h"
#include "model/velloradocument.h"
#include "model/velloralogobject.h"
#include "package/document.h"
#include "package/documentui.h"
#include "platform/system/durablewrite.h"
#include "platform/system/systemlog.h"
#include "print/printerdocument.h"
#include "print/printeritem.h"
#include "print/printertextview.h"
#include "print/printfonts.h"
#include "print/printtext.h"
#include "values/date.h"
#include "values/objectdescription.h"

#include <QHash>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

struct Style
{
    QFont font;
    QColor color;
};

// A face that fontWithName cannot supply falls back to a default QFont, which also drops the
// requested size, so the text still prints.
Style style(const QString &faceName, qreal pointSize, const QColor &color)
{
    return {fontWithName(faceName, pointSize).value_or(QFont()), color};
}

struct LogStyles
{
    Style title = style(u"VodozIrev-Bold"_s, 23, Qt::black);
    Style period = style(u"VodozIrev-Regular"_s, 17, greyColor());
    Style archiveTitle = style(u"VodozIrev-Bold"_s, 11, Qt::black);
    Style archiveFacts = style(u"VodozIrev-Regular"_s, 11, greyColor());
    Style entry = style(u"VodozIrev-Regular"_s, 8, Qt::black);
    Style heading = style(u"VodozIrev-Bold"_s, 9, Qt::black);
    Style footerFirstLine = style(u"VodozIrev-Bold"_s, 6, greyColor());
    Style footerPageLine = style(u"VodozIrev-Regular"_s, 6, greyColor());
};

// Every block has a fixed right margin of 40. The left margin is 72 for the title, the heading and
// the entries, and 116 for the indented cover lines.
std::shared_ptr<PrinterItem> item(const QString &text, const Style &style, qreal leftMargin,
                                  qreal topMargin = 0)
{
    auto item = std::make_shared<PrinterItem>();
    item->attributedString = PrintText().append(text, style.font, style.color).styledText();
    item->leftMargin = leftMargin;
    item->rightMargin = 40;
    item->topMargin = topMargin;
    return item;
}

// Absent dates read "(null)", as the platform's formatting writes an absent value.
QString dateText(const DateTextFormatter &formatter, const QVariant &date)
{
    return date.isValid() ? formatter.format(date.value<Date>()) : objectDescription(QVariant());
}

// Each line is preceded by a newline, so when appended to the two fact lines it starts a line of
// its own. No mismatches give an empty text.
QString sealMismatchFacts(const QList<SealMismatch> &mismatches)
{
    QString lines;
    for (const QString &line : sealMismatchLines(mismatches))
        lines += u'\n' + line;
    return lines;
}

// The verdict of the last verification; "(null)", as for an absent value, when none ran.
QString verdictText(const Document &document)
{
    const QString verdict = document.integrityString();
    return verdict.isNull() ? objectDescription(QVariant()) : verdict;
}

// The earliest and latest time stamp among the entries; absent for an empty log.
std::pair<QVariant, QVariant> logPeriod(const VelloraLogObjectList &entries)
{
    std::optional<Date> earliest;
    std::optional<Date> latest;
    for (const std::shared_ptr<VelloraLogObject> &entry : entries) {
        const QVariant stamp = entry->databaseObjectCreationDate();
        // Entries without a valid stamp are skipped. Stamps t2, t1, t3 give t1 as the earliest and
        // t3 as the latest, and entries that all lack stamps give the same absent pair as an empty
        // log.
        if (!stamp.isValid())
            continue;
        const Date date = stamp.value<Date>();
        if (!earliest || date < *earliest)
            earliest = date;
        if (!latest || date > *latest)
            latest = date;
    }
    const auto variant = [](const std::optional<Date> &date) {
        return date ? QVariant::fromValue(*date) : QVariant();
    };
    return {variant(earliest), variant(latest)};
}

// Whether an entry's record is damaged now. The records are found by identifier through one index
// (the first record with an identifier wins, as itemForID finds it), and each record's file is
// hashed once however many entries name it.
class RecordStates
{
public:
    explicit RecordStates(const VelloraDocumentList &records)
    {
        for (const std::shared_ptr<VelloraDocument> &record : records) {
            const QVariant identifier = record->value(u"uniqueID");
            // Records without a valid identifier cannot be found. For a repeated identifier only
            // the first record is kept.
            if (identifier.isValid() && !m_records.contains(identifier.toString()))
                m_records.insert(identifier.toString(), record.get());
        }
    }

    bool isCorrupted(const QString &identifier)
    {
        const auto record = m_records.constFind(identifier);
        // An identifier with no record, for example one whose record is gone, reads as intact.
        if (record == m_records.cend())
            return false;
        // The cache is keyed by record, so isFileCorrupted, which reads the file, runs once per
        // record.
        const auto known = m_corrupted.constFind(*record);
        if (known != m_corrupted.cend())
            return *known;
        return *m_corrupted.insert(*record, (*record)->isFileCorrupted());
    }

private:
    QHash<QString, const VelloraDocument *> m_records;
    QHash<const VelloraDocument *, bool> m_corrupted;
};

std::unique_ptr<PrinterTextView> footer(const LogStyles &styles, const QString &archiveTitle)
{
    // The footer has a bold first line, then "page/count | short date | complete log | title". The
    // page number and count are template tags rather than fixed text, since they differ from page
    // to page.
    const QString facts = u" | %1 | %2 | %3"_s.arg(Document::shortDateFormatter().format(Date::now()),
                                                   localizedString(u"COMPLETE_LOG"_s), archiveTitle);
    PrintText text;
    text.append(localizedString(u"CEATED_WITH_APPNAME"_s), styles.footerFirstLine.font,
                styles.footerFirstLine.color)
        .append(u"\n\n"_s, systemFontOfSize(1), styles.footerFirstLine.color)
        .appendTemplate(u"<pageNumber/>/<pageCount/>"_s, styles.footerPageLine.font,
                        styles.footerPageLine.color)
        .append(facts, styles.footerPageLine.font, styles.footerPageLine.color);
    // The footer area starts 72 points from the left and is 554 wide and 40 high.
    return text.textView(QRectF(72, 0, 554, 40));
}

} // namespace

QStringList sealMismatchLines(const QList<SealMismatch> &mismatches)
{
    // One formatter is made once and used for every line.
    const DateTextFormatter dates = Document::shortDateFormatter();
    QStringList lines;
    for (const SealMismatch &mismatch : mismatches)
        lines << u"%1: %2, %3"_s.arg(localizedString(u"LOG_DATABASE_SEAL_MISMATCH"_s),
                                     dates.format(mismatch.date), mismatch.host);
    return lines;
}

LogSnapshot takeLogSnapshot(const Document &document)
{
    const std::shared_ptr<VelloraContainer> container = document.container();
    const VelloraLogObjectList entries = container->logEntries();
    const DateTextFormatter mediumDates = Document::mediumDateFormatter();
    LogSnapshot snapshot;
    snapshot.archiveTitle = objectDescription(container->value(u"containerTitle"));
    const auto [earliest, latest] = logPeriod(entries);
    // With no dated entry both ends read "(null)", so the period becomes "(null) - (null)".
    snapshot.period = u"%1 - %2"_s.arg(dateText(mediumDates, earliest), dateText(mediumDates, latest));
    // Two fact lines, the creation date and the verdict, come first, then one line per seal
    // mismatch found at an opening.
    snapshot.archiveFacts =
        u"%1: %2\n%3: %4"_s.arg(localizedString(u"LOG_DATABASE_CREATED"_s),
                                dateText(mediumDates, container->databaseObjectCreationDate()),
                                localizedString(u"LOG_DATABASE_STATE"_s), verdictText(document)) +
        sealMismatchFacts(document.sealMismatches());
    snapshot.entries.reserve(entries.size());
    for (const std::shared_ptr<VelloraLogObject> &entry : entries)
        snapshot.entries.push_back({entry->objectUniqueID(), objectDescription(entry->value(u"logText"))});
    // The records are kept so that their files can be checked while the PDF is built.
    snapshot.records = document.allDocuments();
    return snapshot;
}

QByteArray completeLogPDF(const LogSnapshot &snapshot, const LogPDFProgress &progress,
                          const std::atomic<bool> *cancelled)
{
    // Progress and cancellation are both optional: an empty callback means no reports, and a null
    // flag means the build is never cancelled.
    const auto report = [&progress](double fraction) {
        if (progress)
            progress(fraction);
    };
    const auto isCancelled = [cancelled] { return cancelled && cancelled->load(); };
    const LogStyles styles;
    PrinterDocument::ItemList items;
    // Five fixed blocks come before the entries: four cover blocks and the heading.
    items.reserve(size_t(snapshot.entries.size()) + 5);
    items.push_back(item(localizedString(u"COMPLETE_LOG"_s), styles.title, 72));
    items.push_back(item(snapshot.period, styles.period, 116, 3));
    items.push_back(item(snapshot.archiveTitle, styles.archiveTitle, 116, 36));
    items.push_back(item(snapshot.archiveFacts, styles.archiveFacts, 116, 36));
    auto heading = item(localizedString(u"COMPLETE_LOG"_s), styles.heading, 72);
    // The page break puts the heading, and with it the first entry, at the top of the second page.
    heading->pageBreakBefore = true;
    heading->bottomMargin = 40;
    items.push_back(heading);

    report(0.0);
    RecordStates states(snapshot.records);
    // The two marks are built once. Each entry takes one of them, then a newline, then its text.
    const QString validMark = u"✓\t"_s + localizedString(u"LOG_ACTION_VALID"_s);
    const QString corruptedMark = u"✗\t"_s + localizedString(u"LOG_ACTION_CORRUPTED"_s);
    const qsizetype entryCount = snapshot.entries.size();
    // Progress is reported at every 64th entry, scaled to the entries' share. With 640 entries,
    // entry 320 reports 0.4 × 320 / 640 = 0.2, and index 0 repeats 0.0.
    for (qsizetype index = 0; index < entryCount; ++index) {
        // Cancellation is checked before each entry, so a long log stops after at most one more
        // file check.
        if (isCancelled())
            return {};
        const LogSnapshot::Entry &entry = snapshot.entries.at(index);
        const QString &mark = states.isCorrupted(entry.recordID) ? corruptedMark : validMark;
        items.push_back(item(mark + u'\n' + entry.text, styles.entry, 72));
        // Reading the files and building the blocks is the first of the three shares of the
        // work; the page layout and the rendering are the others.
        if (index % 64 == 0)
            report(logPDFEntriesShare * double(index) / double(entryCount));
    }

    PrinterDocument printout(std::move(items), 0);
    // The margins and the footer are set before layout() is called, so the pages are laid out with
    // them.
    printout.setTopMargin(72);
    printout.setBottomMargin(60);
    printout.setFooterView(footer(styles, snapshot.archiveTitle));
    // The full entries' share is reported here, since the loop reports only every 64th entry and
    // stops short of it.
    report(logPDFEntriesShare);
    printout.layout();
    if (isCancelled())
        return {};
    // The page count, taken after layout, scales the render progress. With 6 pages, 3 rendered
    // pages report 0.5 + 0.5 × 3 / 6 = 0.75.
    const auto pageCount = double(printout.pages().size());
    report(logPDFLayoutShare);
    QByteArray pdf = printout.plainPDFDocument([&](qsizetype renderedPages) {
        report(logPDFLayoutShare + (1.0 - logPDFLayoutShare) * double(renderedPages) / pageCount);
    });
    // A cancellation during rendering discards the finished bytes.
    if (isCancelled())
        return {};
    report(1.0);
    return pdf;
}

QByteArray completeLogPDF(const Document &document)
{
    // The snapshot is taken and used on the calling thread, with no progress reports and no
    // cancellation.
    return completeLogPDF(takeLogSnapshot(document));
}

LogExportResult exportLogAction(Document &document)
{
    // The PDF is built before the save panel opens, so cancelling the panel throws it away.
    return saveLogPDF(document, completeLogPDF(document));
}

LogExportResult saveLogPDF(Document &document, const QByteArray &pdf)
{
    DocumentUi *ui = document.ui();
    const QString title = localizedString(u"COMPLETE_LOG"_s);
    // Without a UI no panel is shown and the export counts as cancelled, so the alert below always
    // has a UI.
    const std::optional<QString> location =
        ui ? ui->chooseExportLocation({title, title, u"pdf"_s}) : std::nullopt;
    if (!location)
        return LogExportResult::Cancelled;

    QString error;
    if (writeFileDurably(*location, pdf, &error))
        return LogExportResult::Saved;
    // A failed write is logged, shown in a critical alert that carries the error text, and
    // reported as WriteFailed.
    qCWarning(velloraLog, "ERROR SAVING: %s", qUtf8Printable(error));
    ui->runModalAlert({AlertRequest::Style::Critical,
                       localizedString(u"Error!"_s),
                       localizedString(u"LOG_EXPORT_WRITE_FAILED"_s) + u"\n\n"_s + error,
                       {localizedString(u"OK"_s)}});
    return LogExportResult::WriteFailed;
}
