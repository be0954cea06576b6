/*
 * Gives each kind of element its base text at once and subscribes a callback. On every
 * re-localisation the callback passes the element, the property key and the text it now shows to
 * localizeText, then shows the result. Callbacks capture the element's address and are tied to the
 * element by subscribe. Table headers instead connect straight to the dictionary's signal and
 * refetch their headings from the model.
 */
#include "app/common/widgetlocalization.h"

#include "localize/localizationdictionary.h"
#include "localize/relocalization.h"

#include <QAbstractButton>
#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>

namespace widgetlocalization {

using namespace relocalization;

void localize(QAction &action, QStringView textBase, QStringView toolTipBase)
{
    action.setText(textBase.toString());
    if (!toolTipBase.isNull())
        action.setToolTip(toolTipBase.toString());
    // hasToolTip is captured by value, so an element created without a tool-tip base never gets a
    // tool tip from re-localisation.
    subscribe(action, [a = &action, hasToolTip = !toolTipBase.isNull()] {
        a->setText(localizeText(*a, stringKey, a->text()));
        if (hasToolTip)
            a->setToolTip(localizeText(*a, tooltipKey, a->toolTip()));
    });
}

void localize(QMenu &menu, QStringView titleBase)
{
    menu.setTitle(titleBase.toString());
    subscribe(menu, [m = &menu] { m->setTitle(localizeText(*m, stringKey, m->title())); });
}

void localize(QLabel &label, QStringView textBase)
{
    label.setText(textBase.toString());
    subscribe(label, [l = &label] { l->setText(localizeText(*l, stringKey, l->text())); });
}

void localize(QAbstractButton &button, QStringView textBase, QStringView toolTipBase)
{
    button.setText(textBase.toString());
    if (!toolTipBase.isNull())
        button.setToolTip(toolTipBase.toString());
    subscribe(button, [b = &button, hasToolTip = !toolTipBase.isNull()] {
        b->setText(localizeText(*b, stringKey, b->text()));
        if (hasToolTip)
            b->setToolTip(localizeText(*b, tooltipKey, b->toolTip()));
    });
}

void localizeAccessibleName(QWidget &widget, QStringView base)
{
    widget.setAccessibleName(base.toString());
    subscribe(widget, [w = &widget] {
        w->setAccessibleName(localizeText(*w, accessibleNameKey, w->accessibleName()));
    });
}

void localizeWindowTitle(QWidget &window, QStringView base)
{
    window.setWindowTitle(base.toString());
    subscribe(window, [w = &window] { w->setWindowTitle(localizeText(*w, stringKey, w->windowTitle())); });
}

void localizePlaceholder(QLineEdit &field, QStringView base)
{
    field.setPlaceholderText(base.toString());
    subscribe(field, [f = &field] {
        f->setPlaceholderText(localizeText(*f, placeholderKey, f->placeholderText()));
    });
}

void localizeHeader(QHeaderView &header)
{
    // Connected without a first run: the model translates its headings whenever they are asked for.
    QObject::connect(KVLocalizationDictionary::sharedLocalizationDictionary(),
                     &KVLocalizationDictionary::HALVYNLINGUETTESTNF, &header, [h = &header] {
                         // An empty header has no range to refresh: count() - 1 would be -1.
                         if (h->count() == 0)
                             return;
                         // Marks sections 0 … count - 1 as changed, so the header asks the model
                         // for every heading again.
                         h->headerDataChanged(h->orientation(), 0, h->count() - 1);
                         // Sections sized to their contents take the new headings' widths; the
                         // slot that does only this, leaving sections sized by hand alone, is
                         // not public.
                         QMetaObject::invokeMethod(h, "resizeSections");
                     });
}

void markAsData(QObject &element)
{
    // Only a dynamic property is set; the element's text is left as it is.
    element.setProperty(showsDataKey, true);
}

} // namespace widgetlocalization
