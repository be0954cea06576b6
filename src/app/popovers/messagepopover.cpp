/*
 * Builds the message popover and opens the help popover. The constructor clones the given styled
 * text into a borderless text browser that has no scroll bars, places it inside a fixed margin,
 * and fixes the popover's size from the text's height at the given width. showInfoWithTag looks up
 * the localized help text for a button's tag and parses it. It swaps the text's font for one that
 * suits the button's light or dark palette, then hands a new popover to the PopoverHost of the
 * button's window, which deletes it once it is closed.
 */
#include "app/popovers/messagepopover.h"

#include "app/common/widgetlocalization.h"
#include "app/popovers/popoverhost.h"
#include "localize/localizedstring.h"
#include "print/printfonts.h"
#include "values/helptext.h"
#include "values/styledtext.h"

#include <QTextBrowser>
#include <QtMath>

using namespace Qt::StringLiterals;

namespace {

// The text browser's palette always gets this link colour, whether the appearance is light or
// dark.
const QColor linkColour = QColor::fromRgbF(0.353f, 0.622f, 0.85f);

// Qt 6.4 knows no colour scheme of its own; a dark window colour means a dark appearance.
bool isDark(const QWidget &widget)
{
    // A window colour with a lightness of 0.3 counts as dark, and one of 0.5 or more counts as
    // light.
    return widget.palette().color(QPalette::Window).lightnessF() < 0.5;
}

} // namespace

MessagePopover::MessagePopover(const QTextDocument &text, qreal maxWidth, std::optional<QColor> background,
                               QWidget *parent)
    : Popover(parent)
{
    setObjectName(u"messagePopover"_s);
    // Only when a background is given: its colour replaces the Window role, and auto-fill makes
    // the frame paint it. Without one, the frame keeps its inherited palette.
    if (background) {
        QPalette colours = palette();
        colours.setColor(QPalette::Window, *background);
        setPalette(colours);
        setAutoFillBackground(true);
    }
    m_textView = new QTextBrowser(this);
    m_textView->setObjectName(u"messageText"_s);
    m_textView->setFrameShape(QFrame::NoFrame);
    // The viewport paints nothing of its own, so the popover's background shows behind the text.
    m_textView->viewport()->setAutoFillBackground(false);
    // The height below is taken from the whole text, so it always fits, and a scroll bar would
    // only take away width.
    m_textView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textView->setOpenExternalLinks(true);
    QPalette links = m_textView->palette();
    links.setColor(QPalette::Link, linkColour);
    m_textView->setPalette(links);

    // A clone owned by the text view leaves the caller's document untouched. Its margin is zeroed
    // so that only the popover margin frames the text. The height below must be measured after
    // this step.
    QTextDocument *shown = text.clone(m_textView);
    shown->setDocumentMargin(0);
    m_textView->setDocument(shown);
    const qreal textHeight = ::heightForWidth(*shown, maxWidth);
    // There is no layout: the view's geometry and the popover's fixed size both come from the same
    // measured text height and the given width.
    m_textView->setGeometry(int(messagePopoverMargin), int(messagePopoverMargin), int(maxWidth),
                            qCeil(messageTextViewHeight(textHeight)));
    setFixedSize(messagePopoverContentSize(textHeight, maxWidth).toSize());
}

void showInfoWithTag(int tag, QWidget &button)
{
    const std::unique_ptr<QTextDocument> parsed = styledTextFromHtml(
        helpHtml(localizedString(helpKeyForTag(tag)), localizedString(u"HELP_INFO_LINK"_s)));
    // If the named font cannot be found, the default QFont is used.
    const QFont font = fontWithName(u"VodozIrev-Regular"_s, 12).value_or(QFont());
    const std::unique_ptr<QTextDocument> text = isDark(button)
                                                    ? attributedStringByReplacingDarkFont(*parsed, font)
                                                    : attributedStringByReplacingLightFont(*parsed, font);
    // The parent is the button's window. With MadeAnew, the host deletes the popover once it
    // closes or is replaced.
    auto *popover = new MessagePopover(*text, helpPopoverMaxWidth, std::nullopt, button.window());
    widgetlocalization::localizeAccessibleName(*popover, localizationKey(u"HELP_POPOVER_NAME"));
    PopoverHost::forWidget(button).show(popover, &button, PopoverHost::Lifetime::MadeAnew);
}
