/*
 * Tests exportSummaryPDF by reading its bytes back with Poppler. The checks cover the page count,
 * the A4 size in points, and the order of heading, summary line and record lines. They also cover
 * the numbered footer on every page, the shortening and cleaning of fields, the fonts used, and
 * how unusual texts come through. Extracted text is compared with whitespace collapsed, because
 * extraction does not keep tabs. Expected strings come from the same localized strings and medium
 * date formatter the exporter uses, so the checks do not depend on the locale.
 */
#include "localize/localizedstring.h"
#include "model/velloradocument.h"
#include "print/exportsummarypdf.h"
#include "values/date.h"
#include "values/dateformatters.h"

#include "pdfreading.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Sets only the fields the summary prints; fileDate is in seconds as Date takes it.
std::shared_ptr<VelloraDocument> record(const QString &slip, const QString &title, double fileDate,
                                        const QString &comment = {}, const QStringList &tags = {})
{
    auto record = VelloraDocument::create();
    record->setSlipNumber(slip);
    record->setTitle(title);
    record->setFileDate(Date(fileDate));
    record->setComment(comment);
    record->setTags(tags);
    return record;
}

QString medium(double date)
{
    return mediumDateFormatter().format(Date(date));
}

// Poppler gives a tab between fields back as blanks; compare the words only.
QString words(const QString &text)
{
    return text.simplified();
}

} // namespace

class ExportSummaryPdfTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void itemsInOrder_data()
    {
        QTest::addColumn<bool>("includeComment");
        QTest::addColumn<bool>("includeTags");
        QTest::newRow("lines only") << false << false;
        QTest::newRow("with comments") << true << false;
        QTest::newRow("with tags") << false << true;
        QTest::newRow("with both") << true << true;
    }

    void itemsInOrder()
    {
        QFETCH(bool, includeComment);
        QFETCH(bool, includeTags);
        // 2024-03-01 and 2025-06-01: the later record comes first, the order stays as given.
        const double march = 730944000, june = 770428800;
        // The newer record comes first: the summary line still runs from the earliest date to the
        // latest, while the record lines keep the given order.
        const VelloraDocumentList records{
            record(u"RE-10"_s, u"Werkstatt"_s, june, u"Bremsen vorne"_s, {u"Kfz"_s, u"Steuer"_s}),
            record(u"RE-2"_s, u"Tankstelle"_s, march, u"Diesel"_s, {u"Kfz"_s})};
        const auto pdf = readPdf(
            exportSummaryPDF(u"Belege 2024"_s, u"Alles zum Auto"_s, records, includeComment, includeTags));
        QVERIFY(pdf);
        QCOMPARE(pdf->numPages(), 1);
        // 595 x 842 points is A4.
        QCOMPARE(pdf->page(0)->pageSizeF(), QSizeF(595, 842));
        const QString text = words(pageText(*pdf, 0));

        // The summary line holds the record count, the localized word, and the earliest and latest
        // file dates.
        const QString counts =
            u"2 %1, %2 - %3"_s.arg(localizedString(u"EXPORT_SUMMARY_FILES"_s), medium(march), medium(june));
        QStringList expected{u"Belege 2024"_s, u"Alles zum Auto"_s, words(counts),
                             u"RE-10 "_s + words(medium(june)) + u" Werkstatt"_s};
        if (includeComment)
            expected << u"Bremsen vorne"_s;
        if (includeTags)
            expected << u"Kfz,Steuer"_s;
        expected << u"RE-2 "_s + words(medium(march)) + u" Tankstelle"_s;
        QVERIFY2(appearInOrder(text, expected), qPrintable(text));
        // Comments and tags (joined by a comma without a blank) appear only when their flag is
        // set.
        QCOMPARE(text.contains(u"Diesel"_s), includeComment);
        QCOMPARE(text.contains(u"Kfz,Steuer"_s), includeTags);
        QVERIFY2(text.contains(localizedString(u"CEATED_WITH_APPNAME"_s)), qPrintable(text));
        // The footer shows page/pages, today's date in the medium format and the export title.
        QVERIFY2(text.contains(u"1/1 | "_s + words(medium(Date::now().secondsSinceReferenceDate())) +
                               u" | Belege 2024"_s),
                 qPrintable(text));
    }

    void footerNumbersEveryPage()
    {
        VelloraDocumentList records;
        // 150 records, one day apart, to force at least three pages.
        for (int i = 0; i < 150; ++i)
            records << record(u"RE-%1"_s.arg(i), u"Beleg %1"_s.arg(i), 730944000 + i * 86400.0);
        const auto pdf = readPdf(exportSummaryPDF(u"Jahr"_s, {}, records, true, true));
        QVERIFY(pdf);
        const int pages = pdf->numPages();
        QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
        const QStringList texts = pageTexts(*pdf);
        for (int page = 0; page < pages; ++page) {
            QCOMPARE(pdf->page(page)->pageSizeF(), QSizeF(595, 842));
            // Each page must show its own number over the final total.
            QVERIFY2(words(texts.at(page)).contains(u"%1/%2 | "_s.arg(page + 1).arg(pages)),
                     qPrintable(texts.at(page)));
        }
        // Every record once, in the given order, none lost at a page break.
        QStringList lines;
        for (int i = 0; i < 150; ++i)
            lines << u"Beleg %1\n"_s.arg(i);
        QVERIFY(appearInOrder(texts.join(u'\n'), lines));
    }

    void fieldsAreCleanedAndShortened()
    {
        // 120 letters, more than the 100 kept before the ellipsis.
        const QString longTitle = QString(120, u'a');
        const auto pdf = readPdf(exportSummaryPDF(
            u"T"_s, {}, {record(u"1"_s, longTitle, 0, u"Zeile\teins \"zitiert\""_s)}, true, false));
        QVERIFY(pdf);
        const QString text = pageText(*pdf, 0);
        const QString ellipsis =
            localizedString(u"PRINTOUT_LOCALIZED_ELLIPSES"_s).normalized(QString::NormalizationForm_KC);
        // The long title wraps; its characters are what counts.
        QVERIFY2(QString(text).remove(u'\n').contains(QString(100, u'a') + ellipsis), qPrintable(text));
        QVERIFY(!text.contains(QString(101, u'a')));
        // The tab and the double quotes are dropped, not replaced by blanks, so "Zeile" and "eins"
        // run together.
        QVERIFY2(text.contains(u"Zeileeins zitiert"_s), qPrintable(text));
    }

    void emptyExportShowsNullDates()
    {
        const auto pdf = readPdf(exportSummaryPDF(u"Leer"_s, u"Nichts"_s, {}, false, false));
        QVERIFY(pdf);
        QCOMPARE(pdf->numPages(), 1);
        // With no records, both ends of the date range print as "(null)".
        QVERIFY(pageText(*pdf, 0).contains(
            u"0 %1, (null) - (null)"_s.arg(localizedString(u"EXPORT_SUMMARY_FILES"_s))));
    }

    void headingInBoldSystemFont()
    {
        const auto pdf = readPdf(exportSummaryPDF(u"Titel"_s, u"Beschreibung"_s, {}, false, false));
        QVERIFY(pdf);
        const QStringList fonts = fontNames(*pdf);
        // Exactly two faces, and exactly one of them ends in -Bold: a bold face for the heading
        // and a regular one for the rest.
        QCOMPARE(fonts.size(), 2);
        QVERIFY2(fonts.at(0).endsWith(u"-Bold"_s) != fonts.at(1).endsWith(u"-Bold"_s),
                 qPrintable(fonts.join(u' ')));
    }

    void difficultTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("printed"); // what the first page shows of it; empty: not checked
        QTest::newRow("right to left") << u"فاتورة رقم ٧"_s << QString();
        QTest::newRow("combining marks") << u"Cafe\u0301 Zo\u0308e"_s << QString();
        QTest::newRow("emoji") << u"Tanken 🚗⛽"_s << u"Tanken"_s;
        // The literal keeps the embedded NUL in the QString; only the part before it is checked.
        QTest::newRow("NUL") << u"vor\0nach"_s << u"vor"_s;
        QTest::newRow("100,000 characters") << QString(100000, u'x') << QString();
        // Placeholder syntax in user text must print as it stands, not be replaced by page
        // numbers.
        QTest::newRow("placeholders")
            << u"<pageNumber/> von <pageCount/>"_s << u"<pageNumber/> von <pageCount/>"_s;
    }

    // As title, description, record title and comment: the PDF is made and reads back, and the
    // texts print as they stand.
    void difficultTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, printed);
        const auto pdf =
            readPdf(exportSummaryPDF(text, text, {record(text, text, 0, text, {text})}, true, true));
        QVERIFY(pdf);
        QVERIFY(pdf->numPages() >= 1);
        const QStringList texts = pageTexts(*pdf);
        if (!printed.isEmpty()) {
            // Title, description and the footer's title on the first page.
            QVERIFY2(texts.constFirst().count(printed) >= 3, qPrintable(texts.constFirst()));
        }
        // However far the long texts push content onto further pages, each page keeps its numbered
        // footer.
        for (int page = 0; page < pdf->numPages(); ++page)
            QVERIFY(texts.at(page).contains(u"%1/%2"_s.arg(page + 1).arg(pdf->numPages())));
    }
};

QTEST_MAIN(ExportSummaryPdfTest)
#include "tst_exportsummarypdf.moc"
