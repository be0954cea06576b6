/*
 * A flat tool button with the contextual help icon. Its tag is fixed when it is built, and each
 * click shows the help for that tag in a popover anchored to the button.
 */
#include "app/popovers/helpbutton.h"

#include "app/common/themeicon.h"
#include "app/common/widgetlocalization.h"
#include "app/popovers/messagepopover.h"
#include "localize/localizedstring.h"

using namespace Qt::StringLiterals;

HelpButton::HelpButton(int tag, QWidget *parent) : QToolButton(parent), m_tag(tag)
{
    setObjectName(u"helpButton"_s);
    setIcon(themeIcon(u"help-contextual"_s));
    setAutoRaise(true);
    widgetlocalization::localizeAccessibleName(*this, localizationKey(u"HELP_BUTTON_NAME"));
    connect(this, &QToolButton::clicked, this, [this] { showInfoWithTag(m_tag, *this); });
}
