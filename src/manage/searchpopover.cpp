/*
 * Holds the search popover's state and turns it into results. applyReset() loads every record,
 * sorts them once and sets the date controls to the earliest and latest document dates.
 * searchDocuments() builds a SearchPredicate from the controls, and rearrangeObjects() filters the
 * sorted records through it, drops a selection that is no longer among the results, and signals
 * the view.
 */
#include "manage/searchpopover.h"

#include "model/velloradocument.h"
#include "package/document.h"
#include "platform/system/delays.h"

#include <QTimer>

using namespace std::chrono_literals;

SearchPopover::SearchPopover(Document &document, QObject *parent) : QObject(parent), m_document(document) {}

void SearchPopover::setSelectedResult(const std::shared_ptr<VelloraDocument> &record)
{
    m_selectedResult = m_arranged.contains(record) ? record : nullptr;
}

void SearchPopover::popoverViewActions(const SortDescriptor &sortDescriptor)
{
    m_sortDescriptor = sortDescriptor;
    sortContent();
    rearrangeObjects();
}

// The records are put in order once per showing and reset rather than once per search: the
// filter keeps their order, and sorting is stable, so the results come out as if sorted after
// filtering. A key press then costs the filter alone.
void SearchPopover::sortContent()
{
    sortRecords(m_content, m_sortDescriptor);
}

void SearchPopover::resetArrayAndFilter()
{
    // Each call queues its own reset. The timer is tied to this object, so it never fires after
    // the popover is destroyed.
    QTimer::singleShot(scaledDelay(360ms), this, [this] { applyReset(); });
}

void SearchPopover::applyReset()
{
    m_selectedResult = nullptr;
    m_selectedFileKindIndex = -1;
    m_content = m_document.allDocuments();
    sortContent();
    m_fileKinds = m_document.allFileKinds();
    m_filterKind = false;
    m_filterPeriod = false;
    m_startDate.reset();
    m_endDate.reset();
    // The period starts as the span of all document dates. Records without a date are skipped, and
    // when no record has one, both bounds stay empty.
    for (const std::shared_ptr<VelloraDocument> &record : std::as_const(m_content)) {
        const std::optional<Date> fileDate = record->fileDate();
        if (!fileDate)
            continue;
        if (!m_startDate || *fileDate < *m_startDate)
            m_startDate = fileDate;
        if (!m_endDate || *m_endDate < *fileDate)
            m_endDate = fileDate;
    }
    m_predicate.reset();
    m_searchText.clear();
    m_filterPredicate.reset();
    rearrangeObjects();
}

void SearchPopover::searchDocuments()
{
    SearchPredicate predicate;
    if (m_filterPeriod)
        predicate.setPeriod(m_startDate, m_endDate);
    if (m_filterKind)
        predicate.setFileKindPattern(m_fileKind);
    predicate.setWords(searchWords(m_searchText));
    // With no condition, the filter is dropped and all sorted records show. m_predicate still
    // keeps the last condition that was applied.
    if (predicate.hasConditions()) {
        m_predicate = predicate;
        m_filterPredicate = std::move(predicate);
    } else {
        m_filterPredicate.reset();
    }
    rearrangeObjects();
}

void SearchPopover::selectSearchResult()
{
    if (m_selectedResult)
        Q_EMIT searchResultChosen(m_selectedResult);
}

bool SearchPopover::controlTextViewDoCommandBySelector(QStringView commandSelector)
{
    if (commandSelector != u"insertNewline:")
        return false;
    selectSearchResult();
    return true;
}

void SearchPopover::rearrangeObjects()
{
    m_arranged = m_filterPredicate ? m_filterPredicate->filter(m_content, m_foldedTexts) : m_content;
    // A selection hidden by the new filter is cleared, so selectSearchResult never sends a record
    // that is not shown.
    if (m_selectedResult && !m_arranged.contains(m_selectedResult))
        m_selectedResult = nullptr;
    Q_EMIT arrangedObjectsChanged();
}
