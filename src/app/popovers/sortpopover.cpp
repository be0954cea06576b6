/*
 * Shows the archive's sort settings as two groups of radio buttons. The key buttons' ids are
 * indices into the key label table; the direction buttons' ids are the setting's values. The
 * constructor builds the buttons, checks the stored choices, and only then connects the groups. A
 * click writes the button's id into the archive's preferences and asks the main view to apply the
 * new order.
 */
#include "app/popovers/sortpopover.h"

#include "app/common/widgetlocalization.h"
#include "localize/localizedstring.h"
#include "manage/mainview.h"
#include "model/vellorapreferences.h"
#include "package/document.h"

#include <QButtonGroup>
#include <QFrame>
#include <QRadioButton>
#include <QVBoxLayout>

#include <array>

using namespace Qt::StringLiterals;

namespace {

// In the order of the archive setting's numbers.
constexpr std::array keyLabels = {
    localizationKey(u"SORT_BY_DOCUMENT_DATE"),  localizationKey(u"SORT_BY_DATE_ADDED"),
    localizationKey(u"SORT_BY_CREATION_DATE"),  localizationKey(u"SORT_BY_MODIFICATION_DATE"),
    localizationKey(u"SORT_BY_VOUCHER_NUMBER"), localizationKey(u"SORT_BY_TITLE"),
    localizationKey(u"SORT_BY_TAGS"),           localizationKey(u"SORT_BY_FILE_KIND"),
    localizationKey(u"SORT_BY_FILE_SIZE"),
};

// The direction buttons' ids are the setting's values.
constexpr int descending = 0;
constexpr int ascending = 1;

} // namespace

SortPopover::SortPopover(Document &document, MainView &mainView, QWidget *parent)
    : Popover(parent), m_document(document), m_mainView(mainView)
{
    setObjectName(u"sortPopover"_s);
    widgetlocalization::localizeAccessibleName(*this, localizationKey(u"SORT_POPOVER_NAME"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(15, 15, 15, 15);
    m_keys = new QButtonGroup(this);
    // Each button's id is its index in the table, so a clicked id is stored as the sortOrder
    // number as it is. The buttons are named sortKey0 to sortKey8.
    for (std::size_t index = 0; index < keyLabels.size(); ++index) {
        auto *button = new QRadioButton(this);
        button->setObjectName(u"sortKey%1"_s.arg(index));
        widgetlocalization::localize(*button, keyLabels.at(index));
        m_keys->addButton(button, int(index));
        layout->addWidget(button);
    }
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    layout->addWidget(line);
    m_directions = new QButtonGroup(this);
    auto *up = new QRadioButton(this);
    up->setObjectName(u"sortAscending"_s);
    widgetlocalization::localize(*up, localizationKey(u"SORT_ASCENDING"));
    auto *down = new QRadioButton(this);
    down->setObjectName(u"sortDescending"_s);
    widgetlocalization::localize(*down, localizationKey(u"SORT_DESCENDING"));
    // The ids come from the constants, not from the order the buttons were added, even though
    // ascending is listed first.
    m_directions->addButton(up, ascending);
    m_directions->addButton(down, descending);
    layout->addWidget(up);
    layout->addWidget(down);

    // setChecked emits no idClicked, so showing the stored values writes nothing back.
    showSettings();
    // The key group writes "sortOrder" and the direction group writes "sortKind", each with the
    // clicked button's id.
    connect(m_keys, &QButtonGroup::idClicked, this, [this](int id) { apply(u"sortOrder"_s, id); });
    connect(m_directions, &QButtonGroup::idClicked, this, [this](int id) { apply(u"sortKind"_s, id); });
}

void SortPopover::showSettings()
{
    const std::shared_ptr<VelloraPreferences> settings = m_document.preferences();
    // Without preferences, no button in either group is checked.
    if (!settings)
        return;
    // A number outside the table orders by the date added, and shows so.
    const qint64 order = settings->sortOrder();
    const bool known = order >= 0 && order < qint64(keyLabels.size());
    // A stored order of 12 or -1 checks button 1. Only the display changes; the stored value stays
    // as it is.
    m_keys->button(known ? int(order) : 1)->setChecked(true);
    // Any sortKind other than zero counts as ascending.
    m_directions->button(settings->sortKind() ? ascending : descending)->setChecked(true);
}

void SortPopover::apply(const QString &setting, qint64 value)
{
    const std::shared_ptr<VelloraPreferences> settings = m_document.preferences();
    // Without preferences, a click neither stores anything nor re-sorts.
    if (!settings)
        return;
    // Through the keyed setter, which marks the archive changed.
    settings->setValue(setting, value);
    // This runs after the value is stored, so the main view applies the new setting.
    m_mainView.applySortDescriptor();
}
