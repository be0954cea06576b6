#pragma once

#include <QFrame>

// A popover: a small window beside the control that opened it, closed by Escape or by a click
// anywhere outside it. Shown through its window's PopoverHost.
class Popover : public QFrame
{
    Q_OBJECT

public:
    explicit Popover(QWidget *parent = nullptr);

    // Called once the popover is on screen: it fills itself and puts the focus where typing starts.
    virtual void popoverViewActions() {}

Q_SIGNALS:
    void closed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;
};
