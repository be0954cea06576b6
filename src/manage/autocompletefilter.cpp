/*
 * Narrows the combo box's entries to those starting with the typed prefix.
 */
#include "manage/autocompletefilter.h"

#include <algorithm>

void AutocompleteFilter::setValue(const QVariant &value)
{
    // Only a QString value counts as typed; any other type shows every entry.
    const QString typed = value.metaType() == QMetaType::fromType<QString>() ? value.toString() : QString();
    if (typed.isEmpty()) {
        m_filteredItems = m_allItems;
        return;
    }
    m_filteredItems.clear();
    for (const QString &item : m_allItems) {
        if (item.startsWith(typed, Qt::CaseInsensitive))
            m_filteredItems.append(item);
    }
    // The stable sort keeps the given order among equal lengths: "ab", "Abc", "AB" with "a" typed
    // become "ab", "AB", "Abc".
    std::stable_sort(m_filteredItems.begin(), m_filteredItems.end(),
                     [](const QString &left, const QString &right) { return left.size() < right.size(); });
}
