#pragma once

#include <QList>

#include <algorithm>

// Moves the rows at `fromIndexes` (in index order) as one block to the drop row `toIndex`, a row
// of the list before the move: with k of the moved rows above the drop row, the block starts at
// toIndex - k. Indexes outside the list are ignored and the drop row is kept within it. Answers
// the rows where the moved objects now stand. Both list controllers move rows this way.
template <typename T>
QList<qsizetype> moveObjectsInArrangedObjectsFromIndexes(QList<T> &arrangedObjects,
                                                         QList<qsizetype> fromIndexes, qsizetype toIndex)
{
    const qsizetype count = arrangedObjects.size();
    std::sort(fromIndexes.begin(), fromIndexes.end());
    fromIndexes.erase(std::unique(fromIndexes.begin(), fromIndexes.end()), fromIndexes.end());
    fromIndexes.removeIf([count](qsizetype index) { return index < 0 || index >= count; });
    toIndex = std::clamp<qsizetype>(toIndex, 0, count);

    QList<T> moved;
    QList<T> rest;
    moved.reserve(fromIndexes.size());
    rest.reserve(count - fromIndexes.size());
    auto next = fromIndexes.cbegin();
    for (qsizetype index = 0; index < count; ++index) {
        if (next != fromIndexes.cend() && *next == index) {
            moved.append(arrangedObjects.at(index));
            ++next;
        } else {
            rest.append(arrangedObjects.at(index));
        }
    }
    const qsizetype above = std::count_if(fromIndexes.cbegin(), fromIndexes.cend(),
                                          [toIndex](qsizetype index) { return index < toIndex; });
    const qsizetype start = toIndex - above;

    QList<T> result;
    result.reserve(count);
    result.append(rest.mid(0, start));
    result.append(moved);
    result.append(rest.mid(start));
    arrangedObjects = result;

    QList<qsizetype> block;
    for (qsizetype row = start; row < start + moved.size(); ++row)
        block.append(row);
    return block;
}
