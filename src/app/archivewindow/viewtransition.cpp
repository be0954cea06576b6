/*
 * Fades a widget in by animating the opacity of a graphics effect installed on it from 0 to 1;
 * when the duration is not positive or animations are off, the widget is left untouched.
 */
#include "app/archivewindow/viewtransition.h"

#include "app/common/applicationsettings.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QWidget>

void fadeIn(QWidget *view, std::chrono::milliseconds duration)
{
    if (duration.count() <= 0 || animationsDisabled())
        return;
    auto *effect = new QGraphicsOpacityEffect(view);
    // Opacity is 0 before the effect is installed, so the view never paints at full opacity before
    // the animation starts.
    effect->setOpacity(0.0);
    view->setGraphicsEffect(effect);
    auto *animation = new QPropertyAnimation(effect, "opacity", view);
    animation->setDuration(int(duration.count()));
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    // The effect goes when the animation ends: it would otherwise render the view off screen.
    QObject::connect(animation, &QPropertyAnimation::finished, view,
                     [view] { view->setGraphicsEffect(nullptr); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
