#pragma once

#include <QObject>
#include <QPointer>

class Popover;
class QWidget;

// The popovers of one window and its sheets: at most one is shown at a time, beside the control
// that opened it; a new one closes the one before. When a popover closes, the keyboard focus goes
// back to that control.
class PopoverHost final : public QObject
{
    Q_OBJECT

public:
    // Whether the host keeps a popover once it is closed (the search keeps its state for the
    // archive's lifetime) or deletes it (all others are made anew each time).
    enum class Lifetime { MadeAnew, Kept };

    explicit PopoverHost(QWidget &window);

    // The host of the window that holds `widget`; a sheet's popovers belong to the window the
    // sheet is shown on. Made on first use.
    static PopoverHost &forWidget(QWidget &widget);

    void show(Popover *popover, QWidget *anchor, Lifetime lifetime);
    void close();
    Popover *current() const { return m_current; }

private:
    void popoverClosed(Popover *popover, Lifetime lifetime);

    QPointer<Popover> m_current;
    QPointer<QWidget> m_anchor;
};
