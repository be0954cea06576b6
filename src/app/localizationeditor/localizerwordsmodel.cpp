/*
 * Shows the editor's words as a three-column table of base, English text and translation, one row
 * per word index handed over by setWordIndexes. The model keeps only that index list and reads
 * every cell from the editor when a view asks for it. A new filter result resets the whole model,
 * while wordsChanged repaints only the rows of changed words that are still shown.
 */
#include "app/localizationeditor/localizerwordsmodel.h"

#include "localize/localizedstring.h"
#include "localize/localizereditor.h"
#include "localize/relocalization.h"
#include "manage/tableheadings.h"

using namespace Qt::StringLiterals;

LocalizerWordsModel::LocalizerWordsModel(const LocalizerEditor &editor, QObject *parent)
    : QAbstractTableModel(parent), m_editor(editor)
{
    // The header texts are looked up as they are shown; a rebuilt dictionary shows them anew.
    relocalization::subscribe(*this,
                              [this] { Q_EMIT headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1); });
}

// A reset tells views that every row may have moved or gone, so they rebuild their row counts and
// selections instead of patching them.
void LocalizerWordsModel::setWordIndexes(const QList<qsizetype> &indexes)
{
    beginResetModel();
    m_indexes = indexes;
    endResetModel();
}

qsizetype LocalizerWordsModel::wordIndex(int row) const
{
    // Any row outside the list, including the -1 row of an invalid index, gives -1, so callers can
    // test for no word without a bounds check.
    return row >= 0 && row < m_indexes.size() ? m_indexes.at(row) : -1;
}

int LocalizerWordsModel::rowOfWord(qsizetype wordIndex) const
{
    // This is a linear search. With shown words [7, 2, 9], word 2 gives row 1 and word 5 gives -1.
    return int(m_indexes.indexOf(wordIndex));
}

void LocalizerWordsModel::wordsChanged(const QList<qsizetype> &wordIndexes)
{
    for (qsizetype word : wordIndexes) {
        const int row = rowOfWord(word);
        if (row >= 0)
            Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
    }
}

int LocalizerWordsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_indexes.size());
}

int LocalizerWordsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant LocalizerWordsModel::data(const QModelIndex &index, int role) const
{
    const qsizetype word = wordIndex(index.row());
    // Only display and tooltip text exist. Any other role, or a row with no word, gives an empty
    // QVariant, so views use their defaults.
    if (word < 0 || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    const LocalizerWord &entry = m_editor.words().at(word);
    QString text;
    switch (index.column()) {
    case BaseColumn:
        text = entry.base;
        break;
    case EnglishColumn:
        text = entry.english;
        break;
    default:
        text = entry.localization;
    }
    // One line per row: long texts are cut at their first line break in the list.
    return role == Qt::DisplayRole ? text.section(u'\n', 0, 0) : text;
}

QVariant LocalizerWordsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers fall back to the base class, which numbers the rows.
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case BaseColumn:
        return headingData(localizationKey(u"LOCALIZER_COLUMN_BASE"), true, role);
    case EnglishColumn:
        return headingData(localizationKey(u"LOCALIZER_COLUMN_ENGLISH"), true, role);
    default:
        return headingData(localizationKey(u"LOCALIZER_COLUMN_TRANSLATION"), true, role);
    }
}
