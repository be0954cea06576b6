#pragma once

#include "app/popovers/popover.h"

class MainView;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QTableView;
class SearchPopover;
class SearchResultsModel;

// The search popover: words, a period of document dates and a file kind narrow the list of all
// records, which follows the documents list's order. The list follows every key press; Return or
// a click shows the chosen record in its group. The logic, and with it what was typed, lives as
// long as the archive window; this view shows it each time the popover opens.
class SearchPopoverView final : public Popover
{
    Q_OBJECT

public:
    SearchPopoverView(SearchPopover &logic, MainView &mainView, QWidget *parent = nullptr);

    void popoverViewActions() override;

    QLineEdit *searchField() const { return m_field; }
    QTableView *resultsView() const { return m_results; }
    SearchResultsModel *resultsModel() const { return m_model; }
    QCheckBox *periodBox() const { return m_period; }
    QDateEdit *startDateEdit() const { return m_start; }
    QDateEdit *endDateEdit() const { return m_end; }
    QCheckBox *kindBox() const { return m_kind; }
    QComboBox *kindChoice() const { return m_kinds; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showResults();
    void showFilters();
    void search();
    void resultSelected();
    void moveSelection(int step);

    SearchPopover &m_search;
    MainView &m_mainView;
    QLineEdit *m_field = nullptr;
    QTableView *m_results = nullptr;
    SearchResultsModel *m_model = nullptr;
    QCheckBox *m_period = nullptr;
    QDateEdit *m_start = nullptr;
    QDateEdit *m_end = nullptr;
    QCheckBox *m_kind = nullptr;
    QComboBox *m_kinds = nullptr;
    // Set while the controls are filled from the logic, so that filling them searches nothing.
    bool m_showing = false;
};
