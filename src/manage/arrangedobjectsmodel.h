#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QSet>

#include <algorithm>
#include <memory>

// The rows of a table over archived objects: one pointer per row in the order shown, and nothing
// else of the objects, whose values the derived model reads from the objects themselves.
template <typename T> class ArrangedObjectsModel : public QAbstractTableModel
{
public:
    using Object = std::shared_ptr<T>;

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }

    // The object in `row`, or none.
    Object objectAt(int row) const { return m_rows.value(row); }
    // The row that shows `object`, or -1.
    int rowOf(const Object &object) const { return object ? int(m_rows.indexOf(object)) : -1; }
    const QList<Object> &arrangedObjects() const { return m_rows; }

protected:
    using QAbstractTableModel::QAbstractTableModel;

    // Shows `next` with the fewest notifications: rows that left are removed, rows that stay take
    // their new places in one layout change (the selection goes with them), new rows are inserted,
    // and every row's values are announced as changed, since an edit may have changed them. A
    // list that changes in many places, or holds an object twice, is shown afresh by a reset.
    void arrange(const QList<Object> &next)
    {
        QSet<const T *> nextSet;
        nextSet.reserve(next.size());
        for (const Object &object : next)
            nextSet.insert(object.get());
        QSet<const T *> kept;
        for (const Object &object : std::as_const(m_rows)) {
            if (nextSet.contains(object.get()))
                kept.insert(object.get());
        }
        if (nextSet.size() != next.size() || blocks(m_rows, nextSet) > maxBlocks ||
            blocks(next, kept) > maxBlocks) {
            beginResetModel();
            m_rows = next;
            endResetModel();
            return;
        }
        removeLeavingRows(nextSet);
        moveKeptRows(next, kept);
        insertNewRows(next, kept);
        if (!m_rows.isEmpty())
            Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }

    void resetTo(const QList<Object> &next)
    {
        beginResetModel();
        m_rows = next;
        endResetModel();
    }

    // The rows of `indexes`, each once, in order.
    static QList<qsizetype> rowsOf(const QModelIndexList &indexes)
    {
        QList<qsizetype> rows;
        for (const QModelIndex &index : indexes) {
            if (index.isValid() && !rows.contains(index.row()))
                rows.append(index.row());
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    // The cells of the object's row in [firstColumn, lastColumn] are announced as changed.
    void objectChanged(const Object &object, int firstColumn, int lastColumn, const QList<int> &roles = {})
    {
        const int row = rowOf(object);
        if (row >= 0)
            Q_EMIT dataChanged(index(row, firstColumn), index(row, lastColumn), roles);
    }

private:
    // Beyond this many separate runs of rows to remove or insert, one reset is cheaper.
    static constexpr qsizetype maxBlocks = 64;

    // The number of runs of consecutive objects of `list` that are not in `set`.
    static qsizetype blocks(const QList<Object> &list, const QSet<const T *> &set)
    {
        qsizetype count = 0;
        bool inRun = false;
        for (const Object &object : list) {
            const bool outside = !set.contains(object.get());
            if (outside && !inRun)
                ++count;
            inRun = outside;
        }
        return count;
    }

    void removeLeavingRows(const QSet<const T *> &nextSet)
    {
        for (int row = int(m_rows.size()) - 1; row >= 0; --row) {
            if (nextSet.contains(m_rows.at(row).get()))
                continue;
            const int last = row;
            while (row > 0 && !nextSet.contains(m_rows.at(row - 1).get()))
                --row;
            beginRemoveRows({}, row, last);
            m_rows.remove(row, last - row + 1);
            endRemoveRows();
        }
    }

    void moveKeptRows(const QList<Object> &next, const QSet<const T *> &kept)
    {
        QList<Object> ordered;
        ordered.reserve(m_rows.size());
        for (const Object &object : next) {
            if (kept.contains(object.get()))
                ordered.append(object);
        }
        if (ordered == m_rows)
            return;
        Q_EMIT layoutAboutToBeChanged();
        QHash<const T *, int> newRows;
        for (int row = 0; row < ordered.size(); ++row)
            newRows.insert(ordered.at(row).get(), row);
        const QModelIndexList from = persistentIndexList();
        QModelIndexList to;
        to.reserve(from.size());
        for (const QModelIndex &old : from)
            to.append(index(newRows.value(m_rows.at(old.row()).get()), old.column()));
        m_rows = ordered;
        changePersistentIndexList(from, to);
        Q_EMIT layoutChanged();
    }

    // The kept rows stand in the order of `next` already, so each run of new objects goes in at
    // its final place.
    void insertNewRows(const QList<Object> &next, const QSet<const T *> &kept)
    {
        for (int row = 0; row < next.size();) {
            if (kept.contains(next.at(row).get())) {
                ++row;
                continue;
            }
            int end = row;
            while (end < next.size() && !kept.contains(next.at(end).get()))
                ++end;
            beginInsertRows({}, row, end - 1);
            m_rows = m_rows.mid(0, row) + next.mid(row, end - row) + m_rows.mid(row);
            endInsertRows();
            row = end;
        }
    }

    QList<Object> m_rows;
};
