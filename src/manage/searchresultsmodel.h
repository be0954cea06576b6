#pragma once

#include "model/modeltypes.h"
#include "values/dateformatters.h"

#include <QAbstractTableModel>

// The result list of the search popover: the records the search found, in its order, with title,
// document date and kind. Each new result list is shown afresh in one step, so that a search over
// many records costs one list copy however many rows change.
class SearchResultsModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SearchResultsModel)

public:
    enum Column { TitleColumn, DocumentDateColumn, KindColumn, ColumnCount };

    explicit SearchResultsModel(QObject *parent = nullptr);

    void setResults(const VelloraDocumentList &results);
    std::shared_ptr<VelloraDocument> recordAt(int row) const { return m_results.value(row); }
    int rowOf(const std::shared_ptr<VelloraDocument> &record) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    VelloraDocumentList m_results;
    DateTextFormatter m_dates;
};
