/*
 * Serves the search results to a table view by row: setResults swaps in a whole new list inside
 * one model reset, and data and headerData answer from that list and from localized headings. Rows
 * have no children, so any valid parent gets zero rows and zero columns.
 */
#include "manage/searchresultsmodel.h"

#include "localize/localizedstring.h"
#include "manage/tableheadings.h"
#include "model/velloradocument.h"

using namespace Qt::StringLiterals;

SearchResultsModel::SearchResultsModel(QObject *parent)
    : QAbstractTableModel(parent), m_dates(shortDateFormatter())
{}

void SearchResultsModel::setResults(const VelloraDocumentList &results)
{
    beginResetModel();
    m_results = results;
    endResetModel();
}

int SearchResultsModel::rowOf(const std::shared_ptr<VelloraDocument> &record) const
{
    // A null record gives -1 at once. Otherwise the row is the first position holding that same
    // pointer, or -1 when the list does not hold it.
    return record ? int(m_results.indexOf(record)) : -1;
}

int SearchResultsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_results.size());
}

int SearchResultsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SearchResultsModel::data(const QModelIndex &index, int role) const
{
    // Only the display and tooltip roles carry text, and both get the same value. A row past the
    // end gives an empty variant.
    if (!index.isValid() || index.row() >= m_results.size() ||
        (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    const VelloraDocument &record = *m_results.at(index.row());
    switch (Column(index.column())) {
    case TitleColumn:
        return record.title();
    case DocumentDateColumn: {
        const std::optional<Date> date = record.fileDate();
        // A record with no file date shows an empty cell.
        return date ? m_dates.format(*date) : QString();
    }
    case KindColumn:
        return record.fileKind();
    case ColumnCount:
        break;
    }
    return {};
}

QVariant SearchResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    switch (Column(section)) {
    case TitleColumn:
        return headingData(localizationKey(u"Title"), true, role);
    case DocumentDateColumn:
        return headingData(localizationKey(u"Document date"), true, role);
    case KindColumn:
        return headingData(localizationKey(u"Kind"), true, role);
    case ColumnCount:
        break;
    }
    return {};
}
