#pragma once

#include <QToolButton>

// The round question-mark button beside a window's or sheet's controls: it shows the help text
// for its tag in a popover beside itself.
class HelpButton final : public QToolButton
{
    Q_OBJECT

public:
    HelpButton(int tag, QWidget *parent = nullptr);

    int tag() const { return m_tag; }

private:
    int m_tag;
};
