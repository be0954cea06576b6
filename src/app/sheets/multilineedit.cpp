/*
 * Keeps Tab for moving focus and asks for a height of four text lines plus the frame and a margin.
 */
#include "app/sheets/multilineedit.h"

MultiLineEdit::MultiLineEdit(const QString &text, QWidget *parent) : QPlainTextEdit(text, parent)
{
    setTabChangesFocus(true);
}

QSize MultiLineEdit::sizeHint() const
{
    const QSize hint = QPlainTextEdit::sizeHint();
    return {hint.width(), fontMetrics().lineSpacing() * 4 + 2 * frameWidth() + 8};
}
