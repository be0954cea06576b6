#pragma once

#include <QPlainTextEdit>

// A text field of several lines for notes and descriptions: Return inserts a line break, and Tab
// moves on to the next field instead of inserting a tab.
class MultiLineEdit final : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit MultiLineEdit(const QString &text, QWidget *parent = nullptr);

    QSize sizeHint() const override;
};
