/*
 * Builds the PDF summary of an export as a list of printer items. First come the title, the
 * description and a line with the record count and the span of file dates, then one small-print
 * line per record, with a footer on every page. Items are laid out by PrinterDocument, which also
 * renders the bytes. Dates are formatted with a single medium-date formatter, created once and
 * passed down.
 */
#include "print/exportsummarypdf.h"

#include "localize/localizedstring.h"
#include "model/velloradocument.h"
#include "print/printerdocument.h"
#include "print/printeritem.h"
#include "print/printertextview.h"
#include "print/printfonts.h"
#include "print/printtext.h"
#include "values/dateformatters.h"
#include "values/objectdescription.h"
#include "values/stringconversions.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Titles, comments and tag lists are cut to this many characters in a record's line.
constexpr qsizetype shortenedLength = 100;

// A missing date prints as whatever objectDescription gives for an empty QVariant, both in record
// lines and in the date span.
QString dateText(const DateTextFormatter &formatter, const std::optional<Date> &date)
{
    return date ? formatter.format(*date) : objectDescription(QVariant());
}

// Every item has the same right margin of 40 points. Only the left, top and bottom margins vary
// between headings and record lines.
std::shared_ptr<PrinterItem> item(const PrintText &text, qreal leftMargin, qreal topMargin = 0,
                                  qreal bottomMargin = 0)
{
    auto item = std::make_shared<PrinterItem>();
    item->attributedString = text.styledText();
    item->leftMargin = leftMargin;
    item->rightMargin = 40;
    item->topMargin = topMargin;
    item->bottomMargin = bottomMargin;
    return item;
}

QString shortened(const QString &text)
{
    return csvStringIsShortened(text, true, shortenedLength);
}

// Slip number, date and title are separated by tabs. The comment and the tags each go on a
// continuation line that starts with four tabs, so they sit past the first columns.
QString recordLine(const VelloraDocument &record, bool includeComment, bool includeTags,
                   const DateTextFormatter &dates)
{
    QString line = u"%1\t%2\t%3"_s.arg(objectDescription(record.value(u"slipNumber")),
                                       dateText(dates, record.fileDate()), shortened(record.title()));
    if (includeComment)
        line += u"\n\t\t\t\t"_s + shortened(record.comment());
    if (includeTags)
        line += u"\n\t\t\t\t"_s + shortened(record.tagsAsString());
    return line;
}

// The "<pageNumber/>" and "<pageCount/>" placeholders stay literal here and are filled in per page
// once the pages exist. The one-point double newline adds only a small gap below the first line.
std::unique_ptr<PrinterTextView> footer(const QString &title)
{
    PrintText text;
    text.append(localizedString(u"CEATED_WITH_APPNAME"_s), systemFontOfSize(9), lightGreyColor())
        .append(u"\n\n"_s, systemFontOfSize(1), lightGreyColor())
        .appendTemplate(u"<pageNumber/>/<pageCount/>"_s, systemFontOfSize(8), lightGreyColor())
        .append(u" | %1 | %2"_s.arg(mediumDateFormatter().format(Date::now()), title), systemFontOfSize(8),
                lightGreyColor());
    // The footer box starts 72 points from the left and is 554 points wide and 40 high.
    return text.textView(QRectF(72, 0, 554, 40));
}

} // namespace

// One pass finds the earliest and latest fileDate. Records without a date are skipped, and if none
// has a date, both ends of the span print as the empty-value text.
QByteArray exportSummaryPDF(const QString &title, const QString &description,
                            const VelloraDocumentList &records, bool includeComment, bool includeTags)
{
    const DateTextFormatter dates = mediumDateFormatter();
    std::optional<Date> earliest;
    std::optional<Date> latest;
    for (const std::shared_ptr<VelloraDocument> &record : records) {
        if (const std::optional<Date> date = record->fileDate()) {
            if (!earliest || *date < *earliest)
                earliest = date;
            if (!latest || *date > *latest)
                latest = date;
        }
    }

    PrinterDocument::ItemList items;
    // The title is indented 72 points, while the description and the count line are indented 116
    // points.
    items.push_back(item(PrintText().append(title, systemFontOfSize(17, true), Qt::black), 72));
    items.push_back(item(PrintText().append(description, systemFontOfSize(15), darkGreyColor()), 116, 23));
    // With three records this reads as "3", the localized files label, a comma, and then the two
    // dates joined by " - ".
    const QString counts =
        u"%1 %2, %3 - %4"_s.arg(QString::number(records.size()), localizedString(u"EXPORT_SUMMARY_FILES"_s),
                                dateText(dates, earliest), dateText(dates, latest));
    // The 46-point bottom margin separates the headings from the first record line.
    items.push_back(item(PrintText().append(counts, systemFontOfSize(11, true), greyColor()), 116, 6, 46));
    const QFont lineFont = systemFontOfSize(8);
    // Record lines follow the order of `records`, with no sorting.
    for (const std::shared_ptr<VelloraDocument> &record : records) {
        items.push_back(item(
            PrintText().append(recordLine(*record, includeComment, includeTags, dates), lineFont, Qt::black),
            72, 3));
    }

    // Page margins are set after construction: 72 points at the top and 60 at the bottom, leaving
    // room for the footer.
    PrinterDocument document(std::move(items), 0);
    document.setTopMargin(72);
    document.setBottomMargin(60);
    document.setFooterView(footer(title));
    return document.plainPDFDocument();
}
