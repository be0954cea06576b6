#pragma once

#include "manage/foldedtextcache.h"
#include "manage/searchpredicate.h"
#include "manage/sortdescriptor.h"
#include "model/modeltypes.h"
#include "values/date.h"

#include <QObject>
#include <QVariantMap>

#include <optional>

class Document;

// The logic of the search popover: all records of the archive, filtered by words, a period of
// document dates and a file kind, ordered by the documents list's sort key. Its state lives as
// long as the archive window and survives closing and reopening the popover until a reset.
class SearchPopover final : public QObject
{
    Q_OBJECT

public:
    explicit SearchPopover(Document &document, QObject *parent = nullptr);

    // What the popover's controls edit.
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text) { m_searchText = text; }
    bool filterPeriod() const { return m_filterPeriod; }
    void setFilterPeriod(bool on) { m_filterPeriod = on; }
    std::optional<Date> startDate() const { return m_startDate; }
    void setStartDate(const std::optional<Date> &date) { m_startDate = date; }
    std::optional<Date> endDate() const { return m_endDate; }
    void setEndDate(const std::optional<Date> &date) { m_endDate = date; }
    bool filterKind() const { return m_filterKind; }
    void setFilterKind(bool on) { m_filterKind = on; }
    QString fileKind() const { return m_fileKind; }
    void setFileKind(const QString &kind) { m_fileKind = kind; }

    // The results as shown, and the distinct file kinds, each as {"fileKind": kind}.
    const VelloraDocumentList &arrangedObjects() const { return m_arranged; }
    const QList<QVariantMap> &fileKinds() const { return m_fileKinds; }
    // The condition last applied; none before the first search with a condition.
    const std::optional<SearchPredicate> &predicate() const { return m_predicate; }

    std::shared_ptr<VelloraDocument> selectedResult() const { return m_selectedResult; }
    // Only a record among the results can be selected; anything else clears the selection.
    void setSelectedResult(const std::shared_ptr<VelloraDocument> &record);
    qsizetype selectedFileKindIndex() const { return m_selectedFileKindIndex; }
    void setSelectedFileKindIndex(qsizetype index) { m_selectedFileKindIndex = index; }

    // When the popover is shown: the results take the documents list's sort key. The window puts
    // the keyboard focus into the search field.
    void popoverViewActions(const SortDescriptor &sortDescriptor);

    // Starts over with every record, no filter and the full period of document dates, 0.36 s
    // later; applyReset() does it at once.
    void resetArrayAndFilter();
    void applyReset();

    // The search action: applies the words, the period and the kind as the controls stand.
    void searchDocuments();

    // The chosen result goes to the main view, which shows it in its group; Return in the search
    // field ("insertNewline:") does the same, and other commands are left to the field.
    void selectSearchResult();
    bool controlTextViewDoCommandBySelector(QStringView commandSelector);

Q_SIGNALS:
    void searchResultChosen(const std::shared_ptr<VelloraDocument> &record);
    void arrangedObjectsChanged();

private:
    void sortContent();
    void rearrangeObjects();

    Document &m_document;
    QString m_searchText;
    bool m_filterPeriod = false;
    std::optional<Date> m_startDate;
    std::optional<Date> m_endDate;
    bool m_filterKind = false;
    QString m_fileKind;

    VelloraDocumentList m_content;
    VelloraDocumentList m_arranged;
    QList<QVariantMap> m_fileKinds;
    std::optional<SearchPredicate> m_predicate;
    std::optional<SearchPredicate> m_filterPredicate;
    SortDescriptor m_sortDescriptor;
    std::shared_ptr<VelloraDocument> m_selectedResult;
    qsizetype m_selectedFileKindIndex = -1;
    FoldedTextCache m_foldedTexts;
};
