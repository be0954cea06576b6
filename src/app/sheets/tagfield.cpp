/*
 * Edits tags as one comma-separated line. tags() splits the text at commas, trims each piece and
 * drops empty and repeated tags. Each user edit asks the completion callback for tags matching the
 * piece under the cursor and shows them in a popup. A chosen completion replaces only that piece,
 * and tagsEdited reports the list after both kinds of change.
 */
#include "app/sheets/tagfield.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QStringListModel>

using namespace Qt::StringLiterals;

namespace {

// The tag under the cursor begins after the last comma before it.
qsizetype currentTagStart(const QString &text, qsizetype cursor)
{
    // For "red, bl" with the cursor at 7, the last comma before it is at 3, so the tag starts at
    // 4. With no comma the search gives -1, and the tag starts at 0.
    return text.lastIndexOf(u',', cursor - 1) + 1;
}

} // namespace

TagField::TagField(const QStringList &tags, Completions completions, QWidget *parent)
    : QLineEdit(tags.join(u", "_s), parent), m_completions(std::move(completions))
{
    m_model = new QStringListModel(this);
    auto *completer = new QCompleter(m_model, this);
    // The popup shows the model's list as given, because the callback has already chosen the
    // matches.
    completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    // Attached with setWidget rather than setCompleter, so a choice does not replace the whole
    // text. insertCompletion splices it in instead.
    completer->setWidget(this);
    connect(completer, qOverload<const QString &>(&QCompleter::activated), this, &TagField::insertCompletion);
    // textEdited fires only on typing, so insertCompletion's own setText does not come back here.
    // It emits tagsEdited itself.
    connect(this, &QLineEdit::textEdited, this, [this] {
        offerCompletions();
        Q_EMIT tagsEdited(this->tags());
    });
}

QStringList TagField::tags() const
{
    QStringList tags;
    // For example "a, b,,a , c" gives ["a", "b", "c"]. Order of first appearance is kept.
    for (const QString &piece : text().split(u',')) {
        const QString tag = piece.trimmed();
        if (!tag.isEmpty() && !tags.contains(tag))
            tags.append(tag);
    }
    return tags;
}

void TagField::offerCompletions()
{
    const qsizetype start = currentTagStart(text(), cursorPosition());
    const QString prefix = text().mid(start, cursorPosition() - start).trimmed();
    // The completer made in the constructor is the field's QCompleter child.
    QCompleter *completer = findChild<QCompleter *>();
    // Right after a comma, or with no callback, there is nothing to complete.
    if (prefix.isEmpty() || !m_completions) {
        completer->popup()->hide();
        return;
    }
    const QStringList offered = m_completions(prefix);
    m_model->setStringList(offered);
    if (offered.isEmpty())
        completer->popup()->hide();
    else
        completer->complete();
}

void TagField::insertCompletion(const QString &tag)
{
    const QString current = text();
    const qsizetype start = currentTagStart(current, cursorPosition());
    // The replaced span runs from the tag start to the next comma at or after the cursor, or to
    // the end. This also covers any text after the cursor in that tag.
    qsizetype end = current.indexOf(u',', cursorPosition());
    if (end < 0)
        end = current.size();
    const QString before = current.left(start);
    // For "red, bl" and "blue": before is "red,", the span " bl" is replaced by " blue", and the
    // result is "red, blue". The first tag gets no leading space.
    const QString inserted = (start > 0 ? u" "_s : QString()) + tag;
    setText(before + inserted + current.mid(end));
    // The cursor lands just after the inserted tag, at 9 in the example.
    setCursorPosition(int(before.size() + inserted.size()));
    Q_EMIT tagsEdited(tags());
}
