#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

class Popover;
class QFrame;
class QWidget;

// The popovers of one window and its sheets: at most one is shown at a time, in one small popup
// window beside the control that opened it; a new one takes the place of the one before. Escape
// or a click outside closes it, and the keyboard focus goes back to that control.
class PopoverHost final : public QObject
{
    Q_OBJECT

public:
    // Whether the host keeps a popover once it is closed (the search keeps its state for the
    // archive's lifetime) or deletes it (all others are made anew each time).
    enum class Lifetime { MadeAnew, Kept };

    explicit PopoverHost(QWidget &window);
    ~PopoverHost() override;

    // The host of the window that holds `widget`; a sheet's popovers belong to the window the
    // sheet is shown on. Made on first use.
    static PopoverHost &forWidget(QWidget &widget);

    // Beside `anchorRect` of the anchor (in its coordinates), or beside the whole anchor.
    void show(Popover *popover, QWidget *anchor, Lifetime lifetime, const QRect &anchorRect = {});
    void close();
    Popover *current() const { return m_current; }

private:
    void frameHidden();
    // Takes the current popover out of the popup window: deleted or kept, as it was shown.
    void release();

    QWidget &m_window;
    // One popup window for all popovers: closing one popup and opening the next would hand the
    // activation back and forth, which closes the new popup on some platforms.
    QFrame *m_frame = nullptr;
    QPointer<Popover> m_current;
    Lifetime m_lifetime = Lifetime::MadeAnew;
    QPointer<QWidget> m_anchor;
};
