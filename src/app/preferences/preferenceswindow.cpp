/*
 * Builds a preferences window with a sidebar of checkable tool buttons beside a stacked widget,
 * one button and one stack page for each entry of preferencePages(). Each page's builder receives
 * the shared m_loaders list, and viewActions later runs every loader to refresh the controls from
 * the archive. Clicking a button calls selectViewWithIndex, which disables and checks that page's
 * button and switches the stack. drawDisabledAsEnabled keeps that disabled button looking active,
 * and changeEvent reapplies it whenever the palette changes. The title pairs a localized word with
 * the container's title; it is rebuilt on relocalization and whenever the containerTitle field is
 * edited.
 */
#include "app/preferences/preferenceswindow.h"

#include "app/common/themeicon.h"
#include "app/common/widgetlocalization.h"
#include "app/preferences/preferencepages.h"
#include "localize/localizedstring.h"
#include "localize/relocalization.h"
#include "model/velloracontainer.h"
#include "package/document.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The shown page's button cannot be pressed, yet it must read as the current page and not as one
// that is unavailable: it keeps the colours and the icon of an enabled button.
void drawDisabledAsEnabled(QToolButton &button, const QPalette &palette)
{
    // Only the Disabled colour group of three roles is overwritten, with the Active colours of the
    // given palette; every other role keeps its own disabled look.
    QPalette own = button.palette();
    for (QPalette::ColorRole role : {QPalette::ButtonText, QPalette::WindowText, QPalette::Button})
        own.setColor(QPalette::Disabled, role, palette.color(QPalette::Active, role));
    button.setPalette(own);
}

} // namespace

PreferencesWindow::PreferencesWindow(Document &document, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_mainDocument(&document)
{
    setObjectName(u"preferencesWindow"_s);
    setBackgroundRole(QPalette::Base);
    auto *layout = new QVBoxLayout(this);
    auto *body = new QHBoxLayout;
    layout->addLayout(body, 1);

    auto *sidebar = new QFrame(this);
    sidebar->setObjectName(u"preferencesSidebar"_s);
    sidebar->setFrameShape(QFrame::StyledPanel);
    auto *sidebarLayout = new QVBoxLayout(sidebar);
    sidebarLayout->setSpacing(2);
    m_tabView = new QStackedWidget(this);
    m_tabView->setObjectName(u"tabView"_s);

    const std::vector<PreferencePage> &pages = preferencePages();
    // The loop counts to pageCount rather than pages.size(), so `at` throws if the list holds
    // fewer than eight pages.
    for (int index = 0; index < pageCount; ++index) {
        const PreferencePage &page = pages.at(std::size_t(index));
        auto *button = new QToolButton(sidebar);
        button->setObjectName(u"prefButton_%1"_s.arg(index));
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        QIcon icon = themeIcon(page.icon.toString());
        // Without this pixmap Qt would derive a greyed icon for the disabled mode, so the shown
        // page's icon would look unavailable.
        icon.addPixmap(icon.pixmap(button->iconSize()), QIcon::Disabled);
        button->setIcon(icon);
        drawDisabledAsEnabled(*button, palette());
        widgetlocalization::localize(*button, page.titleBase);
        // `index` is captured by value, so each button selects its own page.
        connect(button, &QToolButton::clicked, this, [this, index] { selectViewWithIndex(index); });
        sidebarLayout->addWidget(button);
        // selectViewWithIndex and changeEvent read this array, and changeEvent skips entries that
        // are still null.
        m_pageButtons.at(std::size_t(index)) = button;
        // The stack's index for this page equals the button's index, which selectViewWithIndex
        // relies on.
        m_tabView->addWidget(page.build(document, m_loaders, m_tabView));
    }
    sidebarLayout->addStretch();
    body->addWidget(sidebar);
    body->addWidget(m_tabView, 1);

    // findChild searches every descendant, so these buttons must come from one of the page
    // builders run above. If no such child exists, connect gets a null sender and makes no
    // connection.
    connect(findChild<QPushButton *>(u"manualButton"_s), &QPushButton::clicked, this,
            &PreferencesWindow::manualRequested);
    connect(findChild<QPushButton *>(u"supportButton"_s), &QPushButton::clicked, this,
            &PreferencesWindow::supportRequested);
    // The window's title names the archive, so it follows the title typed on the first page.
    connect(findChild<QLineEdit *>(u"containerTitle"_s), &QLineEdit::textEdited, this,
            &PreferencesWindow::updateTitle);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *close = buttons->addButton(QString(), QDialogButtonBox::RejectRole);
    close->setObjectName(u"preferencesCloseButton"_s);
    widgetlocalization::localize(*close, localizationKey(u"SHEET_CLOSE_BUTTON"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    layout->addWidget(buttons);

    // The callback rebuilds the whole title, so the localized word and the archive's title stay
    // paired after a language change.
    relocalization::subscribe(*this, [this] { updateTitle(); });
    // Page 0 is shown first, so its button starts disabled and checked.
    selectViewWithIndex(0);
    resize(680, 420);
    // For a parent at (100,100) sized 1000×800, its centre is (599,499) and this window's rect
    // centre is (339,209), so the window moves to (260,290).
    if (parent)
        move(parent->geometry().center() - rect().center());
}

void PreferencesWindow::viewActions()
{
    // The title is updated first, then each loader runs in the order the controls were built.
    updateTitle();
    for (const std::function<void()> &load : m_loaders)
        load();
}

void PreferencesWindow::selectViewWithIndex(int index)
{
    // An index outside 0–7 is ignored and the current page stays.
    if (index < 0 || index >= pageCount)
        return;
    m_viewIndex = index;
    for (int other = 0; other < pageCount; ++other) {
        QToolButton *button = m_pageButtons.at(std::size_t(other));
        // Each pass re-enables and unchecks every other button, so exactly one button is disabled
        // and checked at a time.
        button->setEnabled(other != index);
        button->setChecked(other == index);
    }
    m_tabView->setCurrentIndex(index);
}

void PreferencesWindow::updateTitle()
{
    // The QPointer becomes null once the Document is destroyed; the title then shows empty
    // parentheses.
    const std::shared_ptr<VelloraContainer> container =
        m_mainDocument ? m_mainDocument->container() : nullptr;
    const QString word = relocalization::setBaseText(*this, relocalization::stringKey,
                                                     localizationKey(u"PREFERENCES_WINDOW").toString());
    // The result reads as the localized word followed by the archive's title in parentheses, for
    // example "Preferences (Letters)".
    setWindowTitle(u"%1 (%2)"_s.arg(word, container ? container->containerTitle() : QString()));
}

void PreferencesWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A new palette, such as one from a theme change, resets the overridden disabled colours, so
    // they are copied again from the current active colours.
    if (event->type() == QEvent::PaletteChange) {
        // Also sent while the window is being built, before its buttons exist.
        for (QToolButton *button : m_pageButtons) {
            if (button)
                drawDisabledAsEnabled(*button, palette());
        }
    }
}

void PreferencesWindow::keyPressEvent(QKeyEvent *event)
{
    // Escape closes the window; every other key goes to QWidget's default handling.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
