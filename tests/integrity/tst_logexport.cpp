/*
 * Checks the complete audit log rendered as a PDF. completeLogPDF builds a cover page and then the
 * entries; each entry is marked ✓ or ✗ by whether its record's stored file still matches, and
 * every page has a footer. Each case builds a LogArchiveFixture and saves it so that records have
 * files on disk, then writes entries with log() and may damage a file with alter() before
 * rendering. LogExportRunner renders from a snapshot on its own thread with progress and cancel.
 * exportLogAction asks the fake UI where to save and reports a failed write with an alert.
 */
#include "../print/pdfreading.h"
#include "logarchivefixture.h"

#include "integrity/logexport.h"
#include "integrity/logexportrunner.h"
#include "localize/localizedstring.h"
#include "model/velloralogobject.h"
#include "package/databasefile.h"
#include "platform/system/hostidentity.h"
#include "values/dateformatters.h"

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QString completeLog()
{
    // The heading of the log, on the cover and at the top of the entry pages.
    return localizedString(u"COMPLETE_LOG"_s);
}

// The ✓ and ✗ marks in reading order.
QString marks(const QString &text)
{
    // Static, so it compiles once. Removing everything else keeps the marks in order, so the order
    // of entries can be compared as one short string.
    static const QRegularExpression notMark(u"[^✓✗]"_s);
    return QString(text).remove(notMark);
}

} // namespace

class LogExportTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Keeps standard locations in test folders, apart from the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void coverAndMarkedEntries()
    {
        LogArchiveFixture archive;
        const auto intact = archive.addRecord(u"Tankquittung"_s);
        const auto altered = archive.addRecord(u"Werkstatt"_s);
        const auto deleted = archive.addRecord(u"Fehlscan"_s);
        // Saved before logging, so the stored files exist on disk to be checked.
        QVERIFY(archive.save());
        archive.log(*intact);
        archive.log(*altered);
        archive.log(*deleted);
        // The deleted record gets a second entry, a deletion.
        archive.log(*deleted, AuditLogDeleted);
        // Dropping the deleted record from the group leaves its entries with no record to check.
        archive.group->setDocuments({intact, altered});
        archive.log(*altered);
        // Damaged after all its entries are written, so both entries for it must show ✗.
        QVERIFY(archive.alter(*altered));
        // The verdict set here must appear unchanged on the cover.
        archive.document.setIntegrityString(u"Verdict of the last check"_s);

        const auto pdf = readPdf(completeLogPDF(archive.document));
        QVERIFY(pdf);
        QCOMPARE(pdf->numPages(), 2);
        const QStringList texts = pageTexts(*pdf);

        const VelloraLogObjectList entries = archive.document.container()->logEntries();
        const DateTextFormatter medium = mediumDateFormatter();
        // The period runs from the first entry's creation date to the last entry's, in medium
        // format.
        const QString period =
            u"%1 - %2"_s.arg(medium.format(entries.first()->databaseObjectCreationDate().value<Date>()),
                             medium.format(entries.last()->databaseObjectCreationDate().value<Date>()));
        const QString created =
            medium.format(archive.document.container()->databaseObjectCreationDate().value<Date>());
        QVERIFY2(appearInOrder(texts.at(0),
                               {completeLog(), period, u"Belege 2026"_s,
                                localizedString(u"LOG_DATABASE_CREATED"_s) + u": "_s + created,
                                localizedString(u"LOG_DATABASE_STATE"_s) + u": Verdict of the last check"_s}),
                 qPrintable(texts.at(0)));
        // The cover carries no marks.
        QCOMPARE(marks(texts.at(0)), QString());

        // The record that is gone counts as intact; the altered one is marked at both entries.
        QVERIFY2(texts.at(1).startsWith(completeLog()), qPrintable(texts.at(1)));
        // The marks follow the entries in the order they were written: intact, altered, deleted
        // twice, altered.
        QCOMPARE(marks(texts.at(1)), u"✓✗✓✓✗"_s);
        QStringList order;
        for (const auto &record : {intact, altered, deleted, deleted, altered})
            order << u"ID: "_s + record->uniqueID();
        QVERIFY2(appearInOrder(texts.at(1), order), qPrintable(texts.at(1)));
        QVERIFY(appearInOrder(texts.at(1), {u"✗"_s, localizedString(u"LOG_ACTION_CORRUPTED"_s)}));
        QVERIFY(appearInOrder(texts.at(1), {u"✓"_s, localizedString(u"LOG_ACTION_VALID"_s)}));
    }

    // Long after the save that sealed the archive anew, the cover still tells when and where the
    // broken seal was found, whatever verdict the controller holds.
    void brokenSealFoundAtOpeningIsOnTheCover()
    {
        LogArchiveFixture archive;
        archive.log(*archive.addRecord(u"Tankquittung"_s));
        QVERIFY(archive.save());
        // Changing a field in the saved database file and writing it back makes the seal no longer
        // match.
        const QString path = archive.document.packagePath();
        QFile file(path + u"/Vellora.vlrdb"_s);
        QVERIFY(file.open(QIODevice::ReadOnly));
        std::optional<DatabaseFile> database = decodeDatabaseFile(file.readAll(), nullptr);
        file.close();
        QVERIFY(database);
        database->companyString = QString(32, u'0');
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(encodeDatabaseFile(*database, nullptr));
        file.close();
        {
            FakeUi ui;
            Document opened;
            opened.setUi(&ui);
            DocumentError error;
            QVERIFY(opened.readFromURL(path, u"Vellora Document"_s, &error));
            opened.windowControllerDidLoadNib(&ui);
            QVERIFY(opened.saveToURL(path, nullptr));
        }
        FakeUi ui;
        Document document;
        document.setUi(&ui);
        DocumentError error;
        // Reopened after the new seal, the archive must still record the mismatch found at the
        // first opening.
        QVERIFY(document.readFromURL(path, u"Vellora Document"_s, &error));
        document.windowControllerDidLoadNib(&ui);
        QCOMPARE(document.sealMismatches().size(), 1);
        document.setIntegrityString(u"Verdict of the last check"_s);

        const auto pdf = readPdf(completeLogPDF(document));
        QVERIFY(pdf);
        const QString cover = pageTexts(*pdf).at(0);
        // The day only: the time's blanks come out of the PDF as other blanks.
        const QString found = shortDateFormatter().format(document.sealMismatches().constFirst().date);
        QVERIFY2(
            appearInOrder(cover, {localizedString(u"LOG_DATABASE_STATE"_s) + u": Verdict of the last check"_s,
                                  localizedString(u"LOG_DATABASE_SEAL_MISMATCH"_s) + u": "_s + found,
                                  currentHostText()}),
            qPrintable(cover));
    }

    void emptyLogKeepsCoverAndHeading()
    {
        LogArchiveFixture archive;
        QVERIFY(archive.save());
        const auto pdf = readPdf(completeLogPDF(archive.document));
        QVERIFY(pdf);
        QCOMPARE(pdf->numPages(), 2);
        const QStringList texts = pageTexts(*pdf);
        // With no entries, both ends of the period are absent.
        QVERIFY2(texts.at(0).contains(u"(null) - (null)"_s), qPrintable(texts.at(0)));
        // No verification ran: the verdict is absent, written as an absent value is.
        QVERIFY2(texts.at(0).contains(localizedString(u"LOG_DATABASE_STATE"_s) + u": (null)"_s),
                 qPrintable(texts.at(0)));
        QVERIFY(texts.at(1).startsWith(completeLog()));
    }

    void everyPageHasItsFooter()
    {
        // A title that looks like a page variable.
        LogArchiveFixture archive(u"<pageCount/> Archiv"_s);
        const auto record = archive.addRecord(u"Beleg"_s);
        QVERIFY(archive.save());
        // Forty entries fill more than one entry page.
        for (int i = 0; i < 40; ++i)
            archive.log(*record);

        const auto pdf = readPdf(completeLogPDF(archive.document));
        QVERIFY(pdf);
        const int pages = pdf->numPages();
        // A cover plus at least three pages of entries.
        QVERIFY2(pages >= 4, qPrintable(QString::number(pages)));
        const QStringList texts = pageTexts(*pdf);
        const QString now = shortDateTimeFormatter().format(Date::now());
        for (int page = 0; page < pages; ++page) {
            // 595 by 842 points is A4.
            QCOMPARE(pdf->page(page)->pageSizeF(), QSizeF(595, 842));
            // The archive's title prints as it stands, though it looks like a page variable.
            QVERIFY2(appearInOrder(texts.at(page), {localizedString(u"CEATED_WITH_APPNAME"_s),
                                                    u"%1/%2 | "_s.arg(page + 1).arg(pages),
                                                    u" | %1 | <pageCount/> Archiv"_s.arg(completeLog())}),
                     qPrintable(texts.at(page)));
            // Every entry page holds at least one mark.
            if (page > 0)
                QCOMPARE(texts.at(page).count(u"✓"_s) > 0, true);
        }
        // Only the date part of now is compared, since the PDF text changes the blanks in the
        // time.
        QVERIFY(texts.join(u' ').contains(now.left(now.indexOf(u' '))));
        // One mark per entry.
        QCOMPARE(marks(texts.join(QString())).size(), 40);
    }

    // The window builds the PDF on the runner's thread: the share done only grows and ends at
    // 1.0, and the PDF is the one built on the calling thread; cancelled, it gives nothing.
    void runnerBuildsOffTheCallingThread_data()
    {
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("to the end") << false;
        QTest::newRow("cancelled") << true;
    }
    void runnerBuildsOffTheCallingThread()
    {
        QFETCH(bool, cancelled);
        LogArchiveFixture archive;
        const auto record = archive.addRecord(u"Beleg"_s);
        const auto altered = archive.addRecord(u"Werkstatt"_s);
        QVERIFY(archive.save());
        for (int i = 0; i < 40; ++i)
            archive.log(i == 7 ? *altered : *record);
        QVERIFY(archive.alter(*altered));

        // The runner works from a snapshot taken now, not from the live document.
        LogExportRunner runner(takeLogSnapshot(archive.document));
        QList<double> shares;
        connect(&runner, &LogExportRunner::progressChanged, this, [&shares](double done) { shares << done; });
        QSignalSpy finished(&runner, &LogExportRunner::finished);
        // Cancelled before start, so the run must end with empty bytes and the cancelled flag set.
        if (cancelled)
            runner.cancel();
        runner.start();
        QVERIFY(finished.wait(15000));
        // The finished signal carries the bytes first and the cancelled flag second.
        QCOMPARE(finished.at(0).at(1).toBool(), cancelled);
        const QByteArray bytes = finished.at(0).at(0).toByteArray();
        if (cancelled) {
            QVERIFY(bytes.isEmpty());
            return;
        }
        QVERIFY(!shares.isEmpty());
        // Progress never goes down.
        QVERIFY(std::is_sorted(shares.cbegin(), shares.cend()));
        QCOMPARE(shares.last(), 1.0);

        const auto pdf = readPdf(bytes);
        QVERIFY(pdf);
        const int pages = pdf->numPages();
        // The same page count as a build on the calling thread.
        QCOMPARE(pages, readPdf(completeLogPDF(archive.document))->numPages());
        QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
        QVERIFY(pageText(*pdf, 1).contains(u"2/%1 | "_s.arg(pages)));
        QCOMPARE(marks(pageTexts(*pdf).join(QString())), QString(7, u'✓') + u'✗' + QString(32, u'✓'));
    }

    void printedInTheLogFaces()
    {
        LogArchiveFixture archive;
        const auto record = archive.addRecord(u"Beleg"_s);
        QVERIFY(archive.save());
        archive.log(*record);
        const auto pdf = readPdf(completeLogPDF(archive.document));
        QVERIFY(pdf);
        const QStringList fonts = fontNames(*pdf);
        QVERIFY2(fonts.contains(u"LiberationSans"_s) && fonts.contains(u"LiberationSans-Bold"_s),
                 qPrintable(fonts.join(u' ')));
    }

    void difficultEntryTexts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("right to left") << u"فاتورة رقم ٧"_s;
        QTest::newRow("combining marks") << u"Cafe\u0301 Zo\u0308e"_s;
        QTest::newRow("emoji") << u"Tanken 🚗⛽"_s;
        // An embedded NUL, which the literal keeps because _s takes the array's full length.
        QTest::newRow("NUL") << u"vor\0nach"_s;
        QTest::newRow("100,000 characters") << QString(100000, u'x');
        QTest::newRow("placeholder") << u"Beleg <pageNumber/> von <PAGECOUNT/>"_s;
    }

    // Entry texts and the archive title hold the name; every entry keeps its mark, every page its
    // footer, and a placeholder in the name prints as it stands.
    void difficultEntryTexts()
    {
        QFETCH(QString, name);
        LogArchiveFixture archive(name);
        const auto record = archive.addRecord(u"Beleg"_s);
        QVERIFY(archive.save());
        // Renamed after the save, so only the two entries and the archive title carry the name.
        record->setName(name);
        archive.log(*record);
        archive.log(*record);

        const auto pdf = readPdf(completeLogPDF(archive.document));
        QVERIFY(pdf);
        const QStringList texts = pageTexts(*pdf);
        QCOMPARE(marks(texts.join(QString())), u"✓✓"_s);
        for (int page = 0; page < texts.size(); ++page)
            QVERIFY(texts.at(page).contains(u"%1/%2 | "_s.arg(page + 1).arg(texts.size())));
        // Both entries and the footer's archive title.
        if (name.contains(u'<'))
            QVERIFY2(texts.at(1).count(name) == 3, qPrintable(texts.at(1)));
    }

    void exportSavesWhereChosen_data()
    {
        QTest::addColumn<QString>("location"); // relative to the test folder; empty: cancelled
        QTest::addColumn<bool>("existing");
        QTest::addColumn<LogExportResult>("result");
        QTest::newRow("new file") << u"Log.pdf"_s << false << LogExportResult::Saved;
        QTest::newRow("replacing a file") << u"Log.pdf"_s << true << LogExportResult::Saved;
        QTest::newRow("cancelled") << QString() << false << LogExportResult::Cancelled;
        QTest::newRow("below a regular file")
            << u"plain.txt/Log.pdf"_s << false << LogExportResult::WriteFailed;
        QTest::newRow("missing folder") << u"missing/Log.pdf"_s << false << LogExportResult::WriteFailed;
    }

    void exportSavesWhereChosen()
    {
        QFETCH(QString, location);
        QFETCH(bool, existing);
        QFETCH(LogExportResult, result);
        LogArchiveFixture archive;
        const auto record = archive.addRecord(u"Beleg"_s);
        QVERIFY(archive.save());
        archive.log(*record);

        // A regular file, so a location below it cannot be a folder.
        QFile plain(archive.dir.filePath(u"plain.txt"_s));
        QVERIFY(plain.open(QIODevice::WriteOnly) && plain.write("plain") == 5);
        plain.close();
        const QString path = archive.dir.filePath(u"Log.pdf"_s);
        if (existing) {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
        }
        // Leaving exportLocation unset makes the fake save panel answer as cancelled.
        if (!location.isEmpty())
            archive.ui.exportLocation = archive.dir.filePath(location);

        QCOMPARE(exportLogAction(archive.document), result);
        // Exactly one save panel whatever the outcome, with the log heading as both title and
        // proposed name.
        QCOMPARE(archive.ui.savePanels.size(), 1);
        QCOMPARE(archive.ui.savePanels.at(0).title, completeLog());
        QCOMPARE(archive.ui.savePanels.at(0).proposedName, completeLog());
        QCOMPARE(archive.ui.savePanels.at(0).allowedFileType, u"pdf"_s);

        QFile written(path);
        switch (result) {
        case LogExportResult::Saved: {
            QVERIFY(written.open(QIODevice::ReadOnly));
            const auto pdf = readPdf(written.readAll());
            QVERIFY(pdf);
            QCOMPARE(pdf->numPages(), 2);
            QVERIFY(archive.ui.alerts.isEmpty());
            break;
        }
        case LogExportResult::Cancelled:
            // Cancelling creates no file.
            QVERIFY(!written.exists());
            QVERIFY(archive.ui.alerts.isEmpty());
            break;
        case LogExportResult::WriteFailed:
            QVERIFY(!written.exists());
            QCOMPARE(archive.ui.alerts.size(), 1);
            QCOMPARE(archive.ui.alerts.at(0).style, AlertRequest::Style::Critical);
            QCOMPARE(archive.ui.alerts.at(0).title, localizedString(u"Error!"_s));
            QVERIFY(archive.ui.alerts.at(0).text.startsWith(localizedString(u"LOG_EXPORT_WRITE_FAILED"_s)));
            // A failed write leaves the regular file it would have gone below as it was.
            QVERIFY(QFileInfo(plain.fileName()).isFile());
            break;
        }
    }
};

QTEST_MAIN(LogExportTest)
#include "tst_logexport.moc"
