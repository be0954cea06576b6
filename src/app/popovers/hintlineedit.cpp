/*
 * A line edit that can paint a help icon just after its typed text and open a hint popover when
 * clicked. The icon's position follows the width of the text. Its opacity depends on the hint
 * flags and on whether the pointer is over the field, which is why entering and leaving repaint
 * it. A click opens the hint only when a hint key is set and help links are allowed.
 */
#include "app/popovers/hintlineedit.h"

#include "app/common/themeicon.h"
#include "app/popovers/messagepopover.h"
#include "app/popovers/popoverhost.h"
#include "localize/localizedstring.h"
#include "print/printfonts.h"
#include "values/styledtext.h"

#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

const QColor hintBackground = QColor::fromRgbF(0.931f, 0.931f, 0.931f);

} // namespace

HintLineEdit::HintLineEdit(QWidget *parent) : QLineEdit(parent) {}

void HintLineEdit::setHint(const QString &hintKey, const HintFlags &flags)
{
    m_hintKey = hintKey;
    m_flags = flags;
    update();
}

QRect HintLineEdit::tipRect() const
{
    // The tip is placed from the text's pixel width, so it moves as the user types.
    return hintTipRect(QRectF(rect()), fontMetrics().horizontalAdvance(text())).toRect();
}

std::optional<qreal> HintLineEdit::iconOpacity() const
{
    // With help links disabled, no icon is painted.
    if (helpLinksDisabled())
        return std::nullopt;
    return hintIconOpacity(m_flags, m_pointerInside);
}

void HintLineEdit::paintEvent(QPaintEvent *event)
{
    // The field is painted first, so the icon lies on top of it.
    QLineEdit::paintEvent(event);
    const std::optional<qreal> opacity = iconOpacity();
    if (!opacity)
        return;
    QPainter painter(this);
    painter.setOpacity(*opacity);
    const int size = int(hintIconSize);
    themeIcon(u"help-contextual"_s).paint(&painter, QRect(tipRect().topLeft(), QSize(size, size)));
}

void HintLineEdit::enterEvent(QEnterEvent *event)
{
    QLineEdit::enterEvent(event);
    m_pointerInside = true;
    update();
}

void HintLineEdit::leaveEvent(QEvent *event)
{
    QLineEdit::leaveEvent(event);
    m_pointerInside = false;
    update();
}

void HintLineEdit::mousePressEvent(QMouseEvent *event)
{
    QLineEdit::mousePressEvent(event);
    // The click reaches the line edit first, so the cursor moves as usual before the hint opens.
    if (!m_hintKey.isEmpty() && !helpLinksDisabled())
        showHint();
}

void HintLineEdit::showHint()
{
    const std::unique_ptr<QTextDocument> parsed =
        styledTextFromHtml(hintHtml(localizedString(m_hintKey), localizedString(u"HELP_INFO_LINK"_s)));
    // The hint is re-set in one fixed face at 12 points, falling back to a default QFont when that
    // face cannot be found.
    const std::unique_ptr<QTextDocument> text =
        attributedStringByReplacingFont(*parsed, fontWithName(u"VodozIrev-Regular"_s, 12).value_or(QFont()));
    auto *popover = new MessagePopover(*text, hintPopoverMaxWidth, hintBackground, window());
    // Each click builds a new popover, shown as MadeAnew. It is anchored to a rectangle derived
    // from the tip, not to the whole field.
    PopoverHost::forWidget(*this).show(popover, this, PopoverHost::Lifetime::MadeAnew,
                                       hintPopoverAnchorRect(QRectF(tipRect())).toRect());
}
