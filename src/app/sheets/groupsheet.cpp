/*
 * Builds the dialog that edits a group's title, description, colour and lock in place. Each widget
 * starts from the group's value and writes every user change back under the group's key, but only
 * while the weakly held group still exists. The sheet opens with the title focused and fully
 * selected.
 */
#include "app/sheets/groupsheet.h"

#include "app/common/colortagbox.h"
#include "app/common/widgetlocalization.h"
#include "app/sheets/multilineedit.h"
#include "localize/localizedstring.h"
#include "model/velloragroup.h"
#include "values/helptext.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

using namespace Qt::StringLiterals;

GroupSheet::GroupSheet(const std::shared_ptr<VelloraGroup> &group, bool offersCancel, QWidget *parent)
    : Sheet(parent, offersCancel)
{
    setObjectName(u"groupSheet"_s);
    addHelpButton(GroupHelpTag);
    widgetlocalization::localizeWindowTitle(*this, localizationKey(u"GROUP_SHEET_TITLE"));
    // The sheet holds the group only weakly: a group deleted meanwhile is simply not edited.
    const std::weak_ptr<VelloraGroup> weak = group;

    auto *title = new QLineEdit(group->groupTitle(), this);
    title->setObjectName(u"groupTitleField"_s);
    // textEdited fires on user edits only, so every keystroke writes the whole title and the
    // initial value is never echoed back.
    connect(title, &QLineEdit::textEdited, this, [weak](const QString &text) {
        if (auto g = weak.lock())
            g->setValue(u"groupTitle", text);
    });
    addRow(title, localizationKey(u"SHEET_TITLE_LABEL"));

    auto *description = new MultiLineEdit(group->groupDescription(), this);
    description->setObjectName(u"groupDescriptionField"_s);
    // The description is read from the captured widget, a child of the sheet, on every change
    // after construction.
    connect(description, &MultiLineEdit::textChanged, this, [weak, description] {
        if (auto g = weak.lock())
            g->setValue(u"groupDescription", description->toPlainText());
    });
    addRow(description, localizationKey(u"SHEET_DESCRIPTION_LABEL"));

    auto *color = new ColorTagBox(this);
    color->setObjectName(u"groupColorField"_s);
    // The colour is set before the connection, and activated fires only on a user's choice.
    color->setColorTag(group->groupColorTag());
    connect(color, &QComboBox::activated, this, [weak, color] {
        if (auto g = weak.lock())
            g->setValue(u"groupColorTag", color->colorTag());
    });
    addRow(color, localizationKey(u"SHEET_COLOR_LABEL"));

    auto *lock = new QCheckBox(this);
    lock->setObjectName(u"groupLockField"_s);
    // Checked before connecting toggled, so the current lock state is not rewritten on open.
    lock->setChecked(group->isLocked());
    widgetlocalization::localize(*lock, localizationKey(u"SHEET_GROUP_LOCK_LABEL"));
    connect(lock, &QCheckBox::toggled, this, [weak](bool locked) {
        if (auto g = weak.lock())
            g->setValue(u"isLocked", locked);
    });
    // An empty label, since the checkbox names itself.
    form()->addRow(QString(), lock);

    // With the whole title selected, typing at once replaces it.
    title->setFocus();
    title->selectAll();
    // 460 pixels wide and as tall as the fields prefer.
    resize(460, sizeHint().height());
}
