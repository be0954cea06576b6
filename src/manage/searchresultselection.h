#pragma once

#include <QObject>

#include <memory>

class Document;
class SearchSelectionUi;
class VelloraDocument;

// Shows a record found by the search in its group.
class SearchResultSelection final : public QObject
{
    Q_OBJECT

public:
    SearchResultSelection(Document &document, SearchSelectionUi &ui, QObject *parent = nullptr);

    // 0.03 s later: selects the record's group and the record in it, if the group is still in the
    // archive, and closes the popover either way.
    void selectSearchResultForVelloraDocument(const std::shared_ptr<VelloraDocument> &record);

private:
    void showRecord(const std::shared_ptr<VelloraDocument> &record);

    Document &m_document;
    SearchSelectionUi &m_ui;
};
