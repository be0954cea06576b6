#include "app/popovers/popoverhost.h"

#include "app/popovers/popover.h"
#include "values/popoverplacement.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

#include <functional>

namespace {

// The popup window: Escape closes it, and its owner hears when it has gone.
class PopoverFrame final : public QFrame
{
public:
    PopoverFrame(QWidget *parent, std::function<void()> hidden)
        : QFrame(parent, Qt::Popup), m_hidden(std::move(hidden))
    {
        setObjectName(QStringLiteral("popoverFrame"));
        setFrameShape(QFrame::StyledPanel);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSizeConstraint(QLayout::SetFixedSize);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape) {
            close();
            return;
        }
        QFrame::keyPressEvent(event);
    }
    void hideEvent(QHideEvent *event) override
    {
        QFrame::hideEvent(event);
        m_hidden();
    }

private:
    std::function<void()> m_hidden;
};

} // namespace

PopoverHost::PopoverHost(QWidget &window) : QObject(&window), m_window(window)
{
    m_frame = new PopoverFrame(&window, [this] { frameHidden(); });
}

PopoverHost::~PopoverHost()
{
    // A kept popover belongs to whoever keeps it, not to the popup window.
    if (m_current && m_lifetime == Lifetime::Kept)
        m_current->setParent(nullptr);
}

PopoverHost &PopoverHost::forWidget(QWidget &widget)
{
    QWidget *window = widget.window();
    while (window->parentWidget())
        window = window->parentWidget()->window();
    if (auto *host = window->findChild<PopoverHost *>(QString(), Qt::FindDirectChildrenOnly))
        return *host;
    return *new PopoverHost(*window);
}

void PopoverHost::show(Popover *popover, QWidget *anchor, Lifetime lifetime, const QRect &anchorRect)
{
    if (m_current != popover) {
        release();
        m_current = popover;
        m_lifetime = lifetime;
        popover->setParent(m_frame);
        m_frame->layout()->addWidget(popover);
        popover->show();
    }
    m_anchor = anchor;
    // The size with the frame's border, before the window is shown.
    m_frame->ensurePolished();
    m_frame->layout()->activate();
    const QSize size = m_frame->sizeHint();
    const QRect local = anchorRect.isValid() ? anchorRect : anchor->rect();
    const QRect globalAnchor(anchor->mapToGlobal(local.topLeft()), local.size());
    const QScreen *screen = anchor->screen() ? anchor->screen() : QGuiApplication::primaryScreen();
    // The geometry of the popup itself: a window manager's decoration does not apply to it.
    m_frame->setGeometry(QRect(popoverPosition(globalAnchor, size, screen->availableGeometry()), size));
    m_frame->show();
    popover->popoverViewActions();
}

void PopoverHost::close()
{
    m_frame->close();
}

void PopoverHost::frameHidden()
{
    release();
    if (m_anchor && m_anchor->isVisible()) {
        if (m_anchor->focusPolicy() != Qt::NoFocus)
            m_anchor->setFocus(Qt::PopupFocusReason);
        else
            m_anchor->activateWindow();
    }
    m_anchor = nullptr;
}

void PopoverHost::release()
{
    Popover *popover = m_current;
    if (!popover)
        return;
    m_current = nullptr;
    popover->hide();
    m_frame->layout()->removeWidget(popover);
    if (m_lifetime == Lifetime::MadeAnew) {
        popover->deleteLater();
    } else {
        // Kept out of sight under the window until it is shown again.
        popover->setParent(&m_window);
    }
    Q_EMIT popover->closed();
}
