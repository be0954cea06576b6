#pragma once

#include <QStringList>
#include <QVariant>

// The list logic of the application's autocompleting combo box: it keeps the entries it was
// given and narrows them to those that begin with the value typed, ignoring case, shortest first.
class AutocompleteFilter final
{
public:
    explicit AutocompleteFilter(const QStringList &items) : m_allItems(items), m_filteredItems(items) {}

    const QStringList &allItems() const { return m_allItems; }
    const QStringList &filteredItems() const { return m_filteredItems; }

    // A non-empty text narrows the list; any other value shows every entry.
    void setValue(const QVariant &value);

private:
    QStringList m_allItems;
    QStringList m_filteredItems;
};
