/*
 * Runs the command-line tool's log-pdf command as a separate process and reads the PDF it writes
 * back with the print tests' PDF reader. initTestCase must run first: it creates an archive whose
 * title holds a page variable, adds a group and imports one text file twice. writesTheLog runs
 * without a display setting and expects a cover page and one page with two marked entries. The
 * failure rows expect exit code 2 and a message on standard error.
 */
#include "../print/pdfreading.h"
#include "clirun.h"

#include "localize/localizedstring.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// With QT_QPA_PLATFORM set to `platform`, or unset when it is empty.
CliRun cliOn(const QStringList &arguments, const QString &platform)
{
    // Starts from the whole current environment, so only the display variable differs from a plain
    // cli() call.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // An empty platform removes the variable rather than setting it to an empty value, which is
    // the case writesTheLog relies on.
    if (platform.isEmpty())
        environment.remove(u"QT_QPA_PLATFORM"_s);
    else
        environment.insert(u"QT_QPA_PLATFORM"_s, platform);
    return cli(arguments, environment);
}

} // namespace

class LogPdfCliTest : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so the archive and every file written into it stay until
    // all cases have run.
    QTemporaryDir m_dir;
    QString m_archive;

private Q_SLOTS:
    void initTestCase()
    {
        m_archive = m_dir.filePath(u"Log.vlrdoc"_s);
        QCOMPARE(cli({u"new"_s, m_archive, u"--title"_s, u"Belege <pageNumber/>"_s}).exitCode, 0);
        QCOMPARE(cli({u"group"_s, u"add"_s, m_archive, u"Belege"_s}).exitCode, 0);
        const QString invoice = m_dir.filePath(u"Rechnung.txt"_s);
        QFile file(invoice);
        // 15 is the byte length of the invoice text, so a short write fails the setup here rather
        // than later in import.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("Rechnung Nr. 17") == 15);
        file.close();
        // The same file is passed twice; the log page is later expected to carry two ✓ marks.
        QCOMPARE(cli({u"import"_s, m_archive, invoice, invoice}).exitCode, 0);
    }

    // Without a display setting the tool runs off screen by itself.
    void writesTheLog()
    {
        const QString output = m_dir.filePath(u"Log.pdf"_s);
        // The empty platform string drops QT_QPA_PLATFORM altogether.
        const CliRun run = cliOn({u"log-pdf"_s, m_archive, output}, {});
        QCOMPARE(run.exitCode, 0);
        QFile file(output);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const auto pdf = readPdf(file.readAll());
        QVERIFY(pdf);
        // A cover page and one page of entries.
        QCOMPARE(pdf->numPages(), 2);
        const QStringList texts = pageTexts(*pdf);
        // The page variable in the title must print literally, not be replaced by a number.
        QVERIFY2(texts.at(0).contains(u"Belege <pageNumber/>"_s), qPrintable(texts.at(0)));
        // The archive was verified before printing: its verdict stands on the cover.
        QVERIFY2(texts.at(0).contains(localizedString(u"INTEGRITY_STRING_DATABASE_VALID"_s).left(15)),
                 qPrintable(texts.at(0)));
        QCOMPARE(texts.at(1).count(u"✓"_s), 2);
        // The footer of the second of two pages.
        QVERIFY(texts.at(1).contains(u"2/2 | "_s));
    }

    void failuresExitWithTwo_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("archive missing")
            << QStringList{u"missing.vlrdoc"_s, u"out.pdf"_s} << u"Cannot open"_s;
        QTest::newRow("output below a file")
            << QStringList{QString(), u"Rechnung.txt/out.pdf"_s} << u"Cannot write"_s;
        QTest::newRow("output folder missing")
            << QStringList{QString(), u"nowhere/out.pdf"_s} << u"Cannot write"_s;
        // Only the archive is given, and the empty message matches any error text.
        QTest::newRow("no output") << QStringList{QString()} << QString();
    }

    void failuresExitWithTwo()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        for (QString &argument : arguments)
            argument = argument.isEmpty() ? m_archive : m_dir.filePath(argument);
        const CliRun run = cliOn(QStringList{u"log-pdf"_s} + arguments, u"offscreen"_s);
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        // Only the archive-missing row names out.pdf directly in the test folder; the other rows'
        // targets lie below it.
        QVERIFY(!QFile::exists(m_dir.filePath(u"out.pdf"_s)));
    }
};

QTEST_GUILESS_MAIN(LogPdfCliTest)
#include "tst_logpdfcli.moc"
