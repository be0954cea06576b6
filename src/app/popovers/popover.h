#pragma once

#include <QFrame>

// The content of a popover: shown by its window's PopoverHost in a small window beside the
// control that opened it, which Escape or a click anywhere outside closes.
class Popover : public QFrame
{
    Q_OBJECT

public:
    explicit Popover(QWidget *parent = nullptr);

    // Called once the popover is on screen: it fills itself and puts the focus where typing starts.
    virtual void popoverViewActions() {}

Q_SIGNALS:
    // The popover left the screen (closed, or replaced by another).
    void closed();
};
