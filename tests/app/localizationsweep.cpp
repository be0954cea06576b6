/*
 * walk descends the object tree depth first, and for each object not flagged as showing data
 * checkOwnTexts picks the texts its class shows and pairs each with the base stored under the
 * matching key. check counts every non-empty text and records faults as sentences in a set, so a
 * fault found twice is kept once. A text fits when it equals its base's current translation,
 * contains it where a title may be built around it, or matches it as a format with placeholders
 * filled. faults() returns the set sorted.
 */
#include "localizationsweep.h"

#include "localize/formatplaceholders.h"
#include "localize/localizedstring.h"
#include "localize/relocalization.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace relocalization;

namespace {

// Class name, then the object name in quotes when it has one, e.g. QLabel "titleLabel".
QString nameOf(const QObject &element)
{
    const QString name = element.objectName();
    return QString::fromLatin1(element.metaObject()->className()) +
           (name.isEmpty() ? QString() : u" \""_s + name + u'"');
}

// Actions that Qt makes for its own use and that show another element's text: a menu's entry in
// its parent menu, a tool bar's entry in the window's context menu.
bool isMirroredAction(const QAction &action)
{
    // A menu's own menuAction shows the menu's title, which is checked on the menu itself.
    if (const auto *menu = qobject_cast<const QMenu *>(action.parent());
        menu && menu->menuAction() == &action)
        return true;
    // A tool bar's toggleViewAction shows the tool bar's window title.
    if (const auto *bar = qobject_cast<const QToolBar *>(action.parent());
        bar && bar->toggleViewAction() == &action)
        return true;
    return false;
}

void checkHeader(const QHeaderView &header,
                 const std::function<void(const char *, const QString &, const QString &)> &check)
{
    const QAbstractItemModel *model = header.model();
    // Headers without a model and hidden headers are skipped.
    if (!model || header.isHidden())
        return;
    // Sections are columns for a horizontal header and rows for a vertical one.
    const int sections = header.orientation() == Qt::Horizontal ? model->columnCount() : model->rowCount();
    for (int section = 0; section < sections; ++section) {
        // One stored base serves both the displayed heading and its accessible text.
        const QString base = model->headerData(section, header.orientation(), baseTextRole).toString();
        check("heading", model->headerData(section, header.orientation(), Qt::DisplayRole).toString(), base);
        check("heading's name",
              model->headerData(section, header.orientation(), Qt::AccessibleTextRole).toString(), base);
    }
}

// Whether `shown` is `translation` with its format placeholders filled in.
bool isFilledFormat(const QString &shown, const QString &translation)
{
    // The translation is escaped whole, then for each listed placeholder the first occurrence of
    // its escaped form becomes ".*", and an escaped "%%" becomes "%", matching the single "%" a
    // filled format shows. The anchored pattern must cover the whole shown text, and
    // DotMatchesEverything lets a filled-in value span lines.
    QString pattern = QRegularExpression::escape(translation);
    for (const QString &placeholder : formatPlaceholders(translation))
        pattern.replace(pattern.indexOf(QRegularExpression::escape(placeholder)),
                        QRegularExpression::escape(placeholder).size(), u".*"_s);
    pattern.replace(QRegularExpression::escape(u"%%"_s), u"%"_s);
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern),
                              QRegularExpression::DotMatchesEverythingOption)
        .match(shown)
        .hasMatch();
}

} // namespace

LocalizationSweep::LocalizationSweep(const QString &dictionaryPath)
    : m_english(localizationTableFromFile(dictionaryPath, u"en"_s))
    , m_german(localizationTableFromFile(dictionaryPath, u"de"_s))
{}

void LocalizationSweep::walk(const QObject &root)
{
    // An object flagged as showing data skips only its own texts; its children are still walked.
    if (!root.property(showsDataKey).toBool())
        checkOwnTexts(root);
    for (const QObject *child : root.children())
        walk(*child);
}

QStringList LocalizationSweep::faults() const
{
    // Sorted so that the list comes out in the same order from run to run, whatever order the set
    // holds.
    QStringList sorted(m_faults.cbegin(), m_faults.cend());
    sorted.sort();
    return sorted;
}

void LocalizationSweep::check(const QObject &element, const char *what, const QString &shown,
                              const QString &base, bool whole)
{
    // Empty texts are neither counted nor checked, so an element that shows nothing needs no base.
    if (shown.isEmpty())
        return;
    ++m_checked;
    const QString where = nameOf(element) + u' ' + QLatin1StringView(what) + u" \""_s + shown + u"\": "_s;
    // Without a base there is nothing to translate or look up, so this is the only fault reported
    // for the text.
    if (base.isEmpty()) {
        m_faults.insert(where + u"no stored base"_s);
        return;
    }
    const QString translation = localizedString(base);
    // A translation without placeholders is compared directly, as equal or contained according to
    // `whole`; one with placeholders goes through isFilledFormat, whatever `whole` says.
    const bool fits = formatPlaceholders(translation).isEmpty()
                          ? (whole ? shown == translation : shown.contains(translation))
                          : isFilledFormat(shown, translation);
    if (!fits)
        m_faults.insert(where + u"not the translation of its base \""_s + base + u'"');
    // Dictionary coverage is checked even when the shown text fits.
    if (m_english.value(base).isEmpty() || m_german.value(base).isEmpty())
        m_faults.insert(where + u"base \""_s + base + u"\" lacks English or German in the dictionary"_s);
}

void LocalizationSweep::checkOwnTexts(const QObject &object)
{
    if (const auto *action = qobject_cast<const QAction *>(&object)) {
        // Separators show no text, and mirrored actions show another element's text, already
        // checked there.
        if (action->isSeparator() || isMirroredAction(*action))
            return;
        check(object, "text", action->text(), baseText(object, stringKey));
        // An action's tool tip is checked only when a tool tip base is stored, unlike a widget's
        // tool tip below, which is checked whenever it is not empty.
        if (!baseText(object, tooltipKey).isNull())
            check(object, "tool tip", action->toolTip(), baseText(object, tooltipKey));
        return;
    }
    const auto *widget = qobject_cast<const QWidget *>(&object);
    // A tab bar's scroll buttons are Qt's own, named by Qt's translations.
    if (!widget ||
        (qobject_cast<const QToolButton *>(widget) && qobject_cast<const QTabBar *>(widget->parent())))
        return;
    // A menu's title must equal its translation; any other widget's window title must too, except
    // on a window, whose title need only contain it.
    if (const auto *menu = qobject_cast<const QMenu *>(widget))
        check(object, "title", menu->title(), baseText(object, stringKey));
    else
        check(object, "window title", widget->windowTitle(), baseText(object, stringKey),
              !widget->isWindow());
    check(object, "accessible name", widget->accessibleName(), baseText(object, accessibleNameKey));

    // A tool bar's button shows its action's texts, which are checked on the action.
    const auto *toolButton = qobject_cast<const QToolButton *>(widget);
    // A tool button with a default action stops here, so its tool tip and text are not checked a
    // second time.
    if (toolButton && toolButton->defaultAction())
        return;
    check(object, "tool tip", widget->toolTip(), baseText(object, tooltipKey));
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        check(object, "text", label->text(), baseText(object, stringKey));
    else if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        check(object, "text", button->text(), baseText(object, stringKey));
    else if (const auto *line = qobject_cast<const QLineEdit *>(widget))
        check(object, "placeholder", line->placeholderText(), baseText(object, placeholderKey));
    else if (const auto *text = qobject_cast<const QPlainTextEdit *>(widget))
        check(object, "placeholder", text->placeholderText(), baseText(object, placeholderKey));
    else if (const auto *combo = qobject_cast<const QComboBox *>(widget)) {
        // Each combo box item's base is stored under indexedKey(titleFormat, i), one key per item
        // index; tabs use labelFormat the same way.
        for (int i = 0; i < combo->count(); ++i)
            check(object, "item", combo->itemText(i),
                  baseText(object, indexedKey(titleFormat, i).constData()));
    } else if (const auto *tabs = qobject_cast<const QTabWidget *>(widget)) {
        for (int i = 0; i < tabs->count(); ++i)
            check(object, "tab", tabs->tabText(i), baseText(object, indexedKey(labelFormat, i).constData()));
    } else if (const auto *header = qobject_cast<const QHeaderView *>(widget)) {
        // Faults from the header's sections are reported under the header itself.
        checkHeader(*header, [this, header](const char *what, const QString &shown, const QString &base) {
            check(*header, what, shown, base);
        });
    }
}
