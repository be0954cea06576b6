/*
 * Plays the main view's window on a terminal. Alerts other than warnings and beeps are collected
 * as problems. Opening a sheet or a critical alert calls finish, which ends waitForSheet. Progress
 * goes to standard error once a run has lasted a second, and endExportProgress ends waitForExport.
 */
#include "cli/climainviewui.h"

#include <cstdio>

using namespace Qt::StringLiterals;

int CliMainViewUi::runAlert(const AlertRequest &alert)
{
    // A question confirms what the command was asked to do; only errors are problems.
    if (alert.style == AlertRequest::Style::Warning)
        return AlertFirstButtonReturn;
    // Informational and critical alerts are recorded, but only a critical one ends the wait. Every
    // alert answers with the first button.
    m_problems.append(alert.text);
    if (alert.style == AlertRequest::Style::Critical)
        finish();
    return AlertFirstButtonReturn;
}

void CliMainViewUi::beep()
{
    // A beep is recorded with a fixed text and ends the wait.
    m_problems.append(u"the path is no file that can be archived"_s);
    finish();
}

void CliMainViewUi::openAddDocumentSheet(const std::shared_ptr<VelloraDocument> &record)
{
    // The record is kept for sheetRecord, which the command reads after the wait ends.
    m_sheetRecord = record;
    finish();
}

void CliMainViewUi::openBatchSheet()
{
    m_batchSheetOpened = true;
    finish();
}

void CliMainViewUi::showBatchProgress(qsizetype done, qsizetype total)
{
    printProgress(done, total, "read");
}

void CliMainViewUi::showExportProgress(qsizetype done, qsizetype total)
{
    printProgress(done, total, "exported");
}

void CliMainViewUi::endExportProgress()
{
    m_exportEnded = true;
    // The flag is set as well as quitting, so a waitForExport called later does not block.
    m_exportLoop.quit();
}

void CliMainViewUi::printProgress(qsizetype done, qsizetype total, const char *what)
{
    // Silent for the first 1000 ms. Once a line has been shown, every later call prints, so a
    // batch done in 600 ms prints nothing.
    if (!m_progressShown && m_sinceStart.elapsed() < 1000)
        return;
    m_progressShown = true;
    // "\r" returns to the line start so the count rewrites itself in place. A newline ends it when
    // done reaches total.
    std::fprintf(stderr, "\r%lld of %lld files %s", qlonglong(done), qlonglong(total), what);
    if (done == total)
        std::fputc('\n', stderr);
}
