#include "app/popovers/popoverhost.h"

#include "app/popovers/popover.h"
#include "values/popoverplacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

PopoverHost::PopoverHost(QWidget &window) : QObject(&window) {}

PopoverHost &PopoverHost::forWidget(QWidget &widget)
{
    QWidget *window = widget.window();
    while (window->parentWidget())
        window = window->parentWidget()->window();
    if (auto *host = window->findChild<PopoverHost *>(QString(), Qt::FindDirectChildrenOnly))
        return *host;
    return *new PopoverHost(*window);
}

void PopoverHost::show(Popover *popover, QWidget *anchor, Lifetime lifetime)
{
    if (m_current && m_current != popover)
        close();
    m_current = popover;
    m_anchor = anchor;
    disconnect(popover, &Popover::closed, this, nullptr);
    connect(popover, &Popover::closed, this, [this, popover, lifetime] { popoverClosed(popover, lifetime); });

    popover->adjustSize();
    const QRect anchorRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    const QScreen *screen = anchor->screen() ? anchor->screen() : QGuiApplication::primaryScreen();
    popover->move(popoverPosition(anchorRect, popover->size(), screen->availableGeometry()));
    popover->show();
    popover->activateWindow();
    popover->popoverViewActions();
}

void PopoverHost::close()
{
    if (m_current)
        m_current->close();
}

void PopoverHost::popoverClosed(Popover *popover, Lifetime lifetime)
{
    if (m_current != popover)
        return;
    m_current = nullptr;
    if (m_anchor && m_anchor->isVisible()) {
        if (m_anchor->focusPolicy() != Qt::NoFocus)
            m_anchor->setFocus(Qt::PopupFocusReason);
        else
            m_anchor->activateWindow();
    }
    m_anchor = nullptr;
    if (lifetime == Lifetime::MadeAnew)
        popover->deleteLater();
}
