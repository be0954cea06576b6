#include "cli/climainviewui.h"

using namespace Qt::StringLiterals;

int CliMainViewUi::runAlert(const AlertRequest &alert)
{
    // A question confirms what the command was asked to do; only errors are problems.
    if (alert.style == AlertRequest::Style::Warning)
        return AlertFirstButtonReturn;
    m_problems.append(alert.text);
    finish();
    return AlertFirstButtonReturn;
}

void CliMainViewUi::beep()
{
    m_problems.append(u"the path is no file that can be archived"_s);
    finish();
}

void CliMainViewUi::openAddDocumentSheet(const std::shared_ptr<VelloraDocument> &record)
{
    m_sheetRecord = record;
    finish();
}

void CliMainViewUi::openBatchSheet()
{
    m_batchSheetOpened = true;
    finish();
}
