/*
 * Mirrors a SearchPopover logic object in widgets. Editing any control calls search(), which
 * copies the values of all the controls into the logic and runs its search. The logic's
 * arrangedObjectsChanged signal then reaches showResults(), which brings the controls back in line
 * with the logic and loads the results model. m_showing marks the time while controls are filled
 * from the logic, so the signals they emit then start no new search. Key presses in the search
 * field are intercepted: Return goes to the logic, and Up and Down move the selected result.
 */
#include "app/popovers/searchpopoverview.h"

#include "app/common/widgetlocalization.h"
#include "localize/localizedstring.h"
#include "manage/mainview.h"
#include "manage/searchpopover.h"
#include "manage/searchresultsmodel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace {

// A missing date shows as today's date in the date edit.
QDate dayOf(const std::optional<Date> &date)
{
    return date ? date->toDateTime().date() : QDate::currentDate();
}

// Converts the local start of the chosen day into the logic's Date type.
std::optional<Date> dateOf(const QDate &day)
{
    return Date::fromDateTime(day.startOfDay());
}

} // namespace

SearchPopoverView::SearchPopoverView(SearchPopover &logic, MainView &mainView, QWidget *parent)
    : Popover(parent), m_search(logic), m_mainView(mainView)
{
    setObjectName(u"searchPopover"_s);
    widgetlocalization::localizeAccessibleName(*this, localizationKey(u"SEARCH_POPOVER_NAME"));
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(15, 15, 15, 15);

    m_field = new QLineEdit(this);
    m_field->setObjectName(u"searchField"_s);
    m_field->setClearButtonEnabled(true);
    widgetlocalization::localizeAccessibleName(*m_field, localizationKey(u"SEARCH_FIELD_NAME"));
    // The view filters the field's own key presses; see eventFilter.
    m_field->installEventFilter(this);
    layout->addWidget(m_field, 0, 0, 1, 3);

    m_model = new SearchResultsModel(this);
    m_results = new QTableView(this);
    m_results->setObjectName(u"searchResults"_s);
    m_results->setModel(m_model);
    m_results->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_results->setSelectionMode(QAbstractItemView::SingleSelection);
    m_results->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_results->verticalHeader()->hide();
    m_results->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    widgetlocalization::localizeHeader(*m_results->horizontalHeader());
    // The title column takes whatever width the other columns leave.
    m_results->horizontalHeader()->setSectionResizeMode(SearchResultsModel::TitleColumn,
                                                        QHeaderView::Stretch);
    m_results->setShowGrid(false);
    m_results->setMinimumSize(480, 260);
    widgetlocalization::localizeAccessibleName(*m_results, localizationKey(u"SEARCH_RESULTS_NAME"));
    layout->addWidget(m_results, 1, 0, 1, 3);

    m_period = new QCheckBox(this);
    m_period->setObjectName(u"filterPeriod"_s);
    widgetlocalization::localize(*m_period, localizationKey(u"SEARCH_FILTER_PERIOD"));
    m_start = new QDateEdit(this);
    m_start->setObjectName(u"startDate"_s);
    m_start->setCalendarPopup(true);
    widgetlocalization::localizeAccessibleName(*m_start, localizationKey(u"SEARCH_PERIOD_START"));
    m_end = new QDateEdit(this);
    m_end->setObjectName(u"endDate"_s);
    m_end->setCalendarPopup(true);
    widgetlocalization::localizeAccessibleName(*m_end, localizationKey(u"SEARCH_PERIOD_END"));
    layout->addWidget(m_period, 2, 0);
    layout->addWidget(m_start, 2, 1);
    layout->addWidget(m_end, 2, 2);

    m_kind = new QCheckBox(this);
    m_kind->setObjectName(u"filterKind"_s);
    widgetlocalization::localize(*m_kind, localizationKey(u"SEARCH_FILTER_KIND"));
    m_kinds = new QComboBox(this);
    m_kinds->setObjectName(u"fileKind"_s);
    widgetlocalization::localizeAccessibleName(*m_kinds, localizationKey(u"SEARCH_FILE_KIND_NAME"));
    layout->addWidget(m_kind, 3, 0);
    layout->addWidget(m_kinds, 3, 1, 1, 2);

    connect(m_field, &QLineEdit::textChanged, this, &SearchPopoverView::search);
    connect(m_period, &QCheckBox::toggled, this, &SearchPopoverView::search);
    connect(m_start, &QDateEdit::dateChanged, this, [this](const QDate &start) {
        // A period never ends before it begins: the end follows a later start.
        m_end->setMinimumDate(start);
        search();
    });
    connect(m_end, &QDateEdit::dateChanged, this, &SearchPopoverView::search);
    connect(m_kind, &QCheckBox::toggled, this, &SearchPopoverView::search);
    // This also fires when showFilters refills the list; m_showing makes that refill search
    // nothing.
    connect(m_kinds, &QComboBox::currentIndexChanged, this, &SearchPopoverView::search);
    // Any change of the selection, by keys or by selectRow, goes to the logic through
    // resultSelected. A click also shows the record, below.
    connect(m_results->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &SearchPopoverView::resultSelected);
    // The click stores the clicked row's record itself before asking the logic to show the chosen
    // record.
    connect(m_results, &QTableView::clicked, this, [this](const QModelIndex &index) {
        m_search.setSelectedResult(m_model->recordAt(index.row()));
        m_search.selectSearchResult();
    });
    connect(&m_search, &SearchPopover::arrangedObjectsChanged, this, &SearchPopoverView::showResults);
    // The filters first, then the results, so that a reopened popover shows the last search the
    // logic kept.
    showFilters();
    showResults();
}

void SearchPopoverView::popoverViewActions()
{
    // The documents list's current sort descriptor goes to the logic, so the results come in the
    // list's order. The focus and select-all that follow let new typing replace the old words.
    m_search.popoverViewActions(m_mainView.sortDescriptor());
    m_field->setFocus(Qt::PopupFocusReason);
    m_field->selectAll();
}

bool SearchPopoverView::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses in the search field are handled here; every other event goes to the base
    // class.
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The logic's answer decides whether the key is consumed or reaches the field.
            return m_search.controlTextViewDoCommandBySelector(u"insertNewline:");
        case Qt::Key_Down:
            // Up and Down are always consumed, so they never move the text cursor in the field.
            moveSelection(1);
            return true;
        case Qt::Key_Up:
            moveSelection(-1);
            return true;
        default:
            break;
        }
    }
    return Popover::eventFilter(watched, event);
}

void SearchPopoverView::search()
{
    // The controls are being filled from the logic, and their signals must not search.
    if (m_showing)
        return;
    m_search.setSearchText(m_field->text());
    m_search.setFilterPeriod(m_period->isChecked());
    // The dates are passed on even while the period box is unchecked; the filter flag set above
    // tells the logic whether to use them.
    m_search.setStartDate(dateOf(m_start->date()));
    m_search.setEndDate(dateOf(m_end->date()));
    m_search.setFilterKind(m_kind->isChecked());
    m_search.setFileKind(m_kinds->currentText());
    // Both the kind's text and its position in the list are stored in the logic.
    m_search.setSelectedFileKindIndex(m_kinds->currentIndex());
    m_search.searchDocuments();
}

// A reset changes the controls too; each search shows what the controls already say.
void SearchPopoverView::showFilters()
{
    m_showing = true;
    // Only a different text is set, so an unchanged field keeps its cursor and selection.
    if (m_field->text() != m_search.searchText())
        m_field->setText(m_search.searchText());
    m_period->setChecked(m_search.filterPeriod());
    // The end's minimum is lowered before the dates are set, so a minimum left by an earlier start
    // does not raise the stored end date. The last date step below ties the end to the start
    // again.
    m_end->setMinimumDate(QDate(100, 1, 1));
    m_start->setDate(dayOf(m_search.startDate()));
    m_end->setDate(dayOf(m_search.endDate()));
    m_end->setMinimumDate(m_start->date());
    m_kind->setChecked(m_search.filterKind());
    QStringList kinds;
    // The list's texts are the "fileKind" values of the logic's file kind entries, in their order.
    for (const QVariantMap &entry : m_search.fileKinds())
        kinds << entry.value(u"fileKind"_s).toString();
    QStringList shown;
    for (int index = 0; index < m_kinds->count(); ++index)
        shown << m_kinds->itemText(index);
    // The combo box is refilled only when its items differ, which keeps the current index and
    // avoids needless index signals.
    if (shown != kinds) {
        m_kinds->clear();
        m_kinds->addItems(kinds);
    }
    // Before a kind was chosen the first one stands ready for the kind filter.
    const qsizetype kindIndex = m_search.selectedFileKindIndex();
    // With three kinds, a stored index of -1 or 5 selects item 0.
    m_kinds->setCurrentIndex(kindIndex >= 0 && kindIndex < kinds.size() ? int(kindIndex) : 0);
    m_showing = false;
}

void SearchPopoverView::showResults()
{
    // Unless the controls are already being filled, they are brought in line with the logic before
    // the results are shown.
    if (!m_showing)
        showFilters();
    m_model->setResults(m_search.arrangedObjects());
    // A list that is not empty always has a result chosen, so that Return shows one.
    if (!m_search.selectedResult() && m_model->rowCount() > 0)
        m_search.setSelectedResult(m_model->recordAt(0));
    // rowOf gives -1 for a result that is not in the list, and then the view's selection is left
    // as it is.
    const int row = m_model->rowOf(m_search.selectedResult());
    if (row >= 0) {
        m_results->selectRow(row);
        m_results->scrollTo(m_model->index(row, 0));
    }
}

void SearchPopoverView::resultSelected()
{
    // With single selection there is at most one row; an empty selection clears the logic's
    // choice.
    const QModelIndexList rows = m_results->selectionModel()->selectedRows();
    m_search.setSelectedResult(rows.isEmpty() ? nullptr : m_model->recordAt(rows.first().row()));
}

void SearchPopoverView::moveSelection(int step)
{
    // With no chosen result, current is -1, so Down goes to row 0. With 5 rows and current at 4,
    // Down clamps 5 to 4 and stays on the last row.
    const int current = m_model->rowOf(m_search.selectedResult());
    const int row = std::clamp(current + step, 0, m_model->rowCount() - 1);
    if (row >= 0)
        m_results->selectRow(row);
}
