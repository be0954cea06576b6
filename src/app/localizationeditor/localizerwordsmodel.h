#pragma once

#include <QAbstractTableModel>
#include <QList>

class LocalizerEditor;

// The editor's list: the words that pass the search and kind filter, with their base, English
// text and translation.
class LocalizerWordsModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { BaseColumn, EnglishColumn, TranslationColumn, ColumnCount };

    explicit LocalizerWordsModel(const LocalizerEditor &editor, QObject *parent = nullptr);

    // The editor's word indexes to show, in order.
    void setWordIndexes(const QList<qsizetype> &indexes);
    // The word shown in `row`; -1 for none.
    qsizetype wordIndex(int row) const;
    // The row that shows the word; -1 when it is filtered out.
    int rowOfWord(qsizetype wordIndex) const;
    // The words' texts changed.
    void wordsChanged(const QList<qsizetype> &wordIndexes);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const LocalizerEditor &m_editor;
    QList<qsizetype> m_indexes;
};
