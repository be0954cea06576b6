/*
 * A window for editing translations: a filterable table of dictionary words on the left, and tabs
 * on the right for editing the current word and for testing, exporting or reverting the user's own
 * dictionary. m_editor holds the words and does loading, saving and export, while m_model shows
 * the subset chosen by applyFilter as rows mapped to word indexes. A change of current row calls
 * showWord, which fills the panes with m_showingWord set so that translationEdited ignores those
 * programmatic changes; real edits go to m_editor and then to the model. showShared keeps a single
 * window for the application and saves its edits when the application quits.
 */
#include "app/localizationeditor/localizationeditorwindow.h"

#include "app/common/dialogpresenter.h"
#include "app/common/widgetlocalization.h"
#include "app/localizationeditor/localizerwordsmodel.h"
#include "localize/formatplaceholders.h"
#include "localize/localizationdictionary.h"
#include "localize/localizedstring.h"
#include "localize/relocalization.h"
#include "platform/system/delays.h"
#include "platform/system/desktopservices.h"
#include "platform/system/systemlog.h"
#include "platform/system/usersettings.h"
#include "values/searchfolding.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Settings key of the selected tab: the constructor resets it to 0, and tabChanged writes every
// change.
constexpr auto tabIndexKey = "selectedLocalizerTabIndex";

// The list keeps at least this width, the editing pane at least that one.
constexpr int listMinimumWidth = 229;
constexpr int editorMinimumWidth = 529;

// The filter's entries: every kind, then kind 0, 1, 2, 3 of the dictionary.
constexpr QStringView kindFilterBases[] = {
    localizationKey(u"LOCALIZER_KIND_ALL"), localizationKey(u"LOCALIZER_KIND_INTERFACE"),
    localizationKey(u"LOCALIZER_KIND_MESSAGES"), localizationKey(u"LOCALIZER_KIND_RECORDS"),
    localizationKey(u"LOCALIZER_KIND_HELP")};

// searchFolded is applied to both the text and the word. The result is compared with
// std::string::npos, so it is a standard string, and an empty folded word is found at position 0
// and matches every text.
bool foldedContains(const QString &text, const QString &word)
{
    return searchFolded(text).find(searchFolded(word)) != std::string::npos;
}

// Read-only but still focusable; Tab moves the focus on instead of inserting a tab.
QPlainTextEdit *readOnlyText(const QString &name, QWidget *parent)
{
    auto *text = new QPlainTextEdit(parent);
    text->setObjectName(name);
    text->setReadOnly(true);
    text->setTabChangesFocus(true);
    return text;
}

// A critical alert with a single OK button; title and text are bases passed through
// localizedString.
AlertRequest alert(QStringView title, QStringView text)
{
    return {AlertRequest::Style::Critical,
            localizedString(title.toString()),
            localizedString(text.toString()),
            {localizedString(u"OK"_s)}};
}

QLabel *wrappingLabel(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

} // namespace

LocalizationEditorWindow::LocalizationEditorWindow(DesktopServices &desktop, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_desktop(desktop)
    , m_editor(KVLocalizationDictionary::dictionaryFilePath(),
               KVLocalizationDictionary::sharedLocalizationDictionary()->language())
{
    setObjectName(u"localizationEditorWindow"_s);
    setBackgroundRole(QPalette::Window);
    // The stored tab index is reset to the Translate tab, matching the tab the new window opens
    // on.
    userSettings()->setValue(QLatin1StringView(tabIndexKey), 0);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(u"localizerSplitter"_s);
    m_splitter->setChildrenCollapsible(false);

    auto *listPane = new QWidget(m_splitter);
    listPane->setMinimumWidth(listMinimumWidth);
    auto *listLayout = new QVBoxLayout(listPane);
    listLayout->setContentsMargins(0, 0, 0, 0);
    m_search = new QLineEdit(listPane);
    m_search->setObjectName(u"searchField"_s);
    m_search->setClearButtonEnabled(true);
    m_kindFilter = new QComboBox(listPane);
    m_kindFilter->setObjectName(u"filterPopupButton"_s);
    // Items start empty; localizeTexts titles them by position from kindFilterBases, so the
    // combo's index is also the kind passed to filteredIndexes.
    for (qsizetype i = 0; i < qsizetype(std::size(kindFilterBases)); ++i)
        m_kindFilter->addItem(QString());
    auto *filters = new QHBoxLayout;
    filters->addWidget(m_search, 1);
    filters->addWidget(m_kindFilter);
    listLayout->addLayout(filters);

    m_model = new LocalizerWordsModel(m_editor, this);
    m_table = new QTableView(listPane);
    m_table->setObjectName(u"wordsTableView"_s);
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows are never edited in place; the translation is typed into the pane on the right.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setColumnWidth(LocalizerWordsModel::BaseColumn, 150);
    m_table->setColumnWidth(LocalizerWordsModel::EnglishColumn, 150);
    listLayout->addWidget(m_table, 1);

    m_tabs = new QTabWidget(m_splitter);
    m_tabs->setObjectName(u"tabView"_s);
    m_tabs->setMinimumWidth(editorMinimumWidth);
    buildTranslatePane();
    buildTestAndExportPane();

    m_splitter->addWidget(listPane);
    m_splitter->addWidget(m_tabs);
    // Widening the window widens the editing pane; the list keeps its width.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    // Initial widths: 480 for the list and the editor's minimum plus 40, that is 569, for the
    // tabs.
    m_splitter->setSizes({480, editorMinimumWidth + 40});
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_splitter);

    connect(m_search, &QLineEdit::textChanged, this, &LocalizationEditorWindow::applyFilter);
    connect(m_kindFilter, &QComboBox::currentIndexChanged, this, &LocalizationEditorWindow::applyFilter);
    // showWord takes no arguments; Qt drops the current and previous indexes the signal carries.
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &LocalizationEditorWindow::showWord);
    connect(m_tabs, &QTabWidget::currentChanged, this, &LocalizationEditorWindow::tabChanged);

    relocalization::subscribe(*this, [this] { localizeTexts(); });
    // Fills the model and selects the first row before the window is shown. With no words, the
    // panes show an empty entry and the translation field is disabled.
    applyFilter();
    resize(1100, 640);
}

LocalizationEditorWindow *LocalizationEditorWindow::showShared()
{
    static SystemDesktopServices desktop;
    // The guarded pointer turns null once the window is deleted, as the aboutToQuit handler does,
    // and the next call then builds a new window.
    static QPointer<LocalizationEditorWindow> shared;
    if (!shared) {
        shared = new LocalizationEditorWindow(desktop);
        // The edits are kept when the application ends with the editor open.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, shared, [] {
            shared->saveData();
            delete shared;
        });
        // Centres the window on its screen's available area. After the constructor's resize to
        // 1100 × 640, rect().center() is (549, 319).
        if (const QScreen *screen = shared->screen())
            shared->move(screen->availableGeometry().center() - shared->rect().center());
    }
    shared->show();
    shared->raise();
    shared->activateWindow();
    return shared;
}

void LocalizationEditorWindow::buildTranslatePane()
{
    auto *pane = new QWidget(m_tabs);
    auto *form = new QFormLayout(pane);
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    // Each label is localized and made the buddy of its field, so the label's mnemonic moves the
    // focus to the field.
    auto addRow = [&](QWidget *field, QStringView labelBase) {
        auto *label = new QLabel(pane);
        widgetlocalization::localize(*label, labelBase);
        label->setBuddy(field);
        form->addRow(label, field);
    };
    m_english = readOnlyText(u"englishTextView"_s, pane);
    m_english->setMaximumHeight(90);
    addRow(m_english, localizationKey(u"LOCALIZER_ENGLISH_LABEL"));
    m_description = readOnlyText(u"descriptionTextView"_s, pane);
    m_description->setMaximumHeight(70);
    addRow(m_description, localizationKey(u"LOCALIZER_DESCRIPTION_LABEL"));
    m_comment = readOnlyText(u"commentTextView"_s, pane);
    m_comment->setMaximumHeight(50);
    addRow(m_comment, localizationKey(u"LOCALIZER_COMMENT_LABEL"));
    m_translation = new QPlainTextEdit(pane);
    m_translation->setObjectName(u"localizationTextView"_s);
    m_translation->setTabChangesFocus(true);
    addRow(m_translation, localizationKey(u"LOCALIZER_TRANSLATION_LABEL"));
    // textChanged also fires for setPlainText in showWord, which is why translationEdited checks
    // m_showingWord.
    connect(m_translation, &QPlainTextEdit::textChanged, this, &LocalizationEditorWindow::translationEdited);

    m_placeholderWarning = wrappingLabel(u"placeholderWarning"_s, pane);
    widgetlocalization::localize(*m_placeholderWarning, localizationKey(u"LOCALIZER_PLACEHOLDER_WARNING"));
    // Hidden until showWord or translationEdited finds that a non-empty translation's placeholders
    // do not match the English.
    m_placeholderWarning->hide();
    form->addRow(m_placeholderWarning);

    auto *previous = new QPushButton(pane);
    previous->setObjectName(u"previousButton"_s);
    // Alt+Up and Alt+Down step through the rows; step returns the focus to the translation field,
    // so stepping and typing can alternate.
    previous->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Up));
    widgetlocalization::localize(*previous, localizationKey(u"LOCALIZER_PREVIOUS"));
    auto *next = new QPushButton(pane);
    next->setObjectName(u"nextButton"_s);
    next->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Down));
    widgetlocalization::localize(*next, localizationKey(u"LOCALIZER_NEXT"));
    connect(previous, &QPushButton::clicked, this, &LocalizationEditorWindow::selectPrevious);
    connect(next, &QPushButton::clicked, this, &LocalizationEditorWindow::selectNext);
    auto *stepping = new QHBoxLayout;
    stepping->addStretch(1);
    stepping->addWidget(previous);
    stepping->addWidget(next);
    form->addRow(stepping);
    // Tabs are added in this order, Translate first and then Test and Export, so their indices
    // match TranslateTab and TestAndExportTab, which localizeTexts and tabChanged use.
    m_tabs->addTab(pane, QString());
}

void LocalizationEditorWindow::buildTestAndExportPane()
{
    auto *pane = new QWidget(m_tabs);
    auto *layout = new QVBoxLayout(pane);
    m_progress = wrappingLabel(u"progressLabel"_s, pane);
    // The editor fills the format in; the label keeps its base like every other text.
    m_progress->setProperty(relocalization::stringKey, localizationKey(u"about %.0lf%% done").toString());
    layout->addWidget(m_progress);

    auto *form = new QFormLayout;
    auto addField = [&](QLineEdit *&field, const QString &name, QStringView labelBase) {
        // Each field starts with the setting named after it and writes it back on every user edit.
        // textEdited, unlike textChanged, does not fire for the initial text set here.
        field = new QLineEdit(userSettings()->value(name).toString(), pane);
        field->setObjectName(name);
        connect(field, &QLineEdit::textEdited, this,
                [name](const QString &text) { userSettings()->setValue(name, text); });
        auto *label = new QLabel(pane);
        widgetlocalization::localize(*label, labelBase);
        label->setBuddy(field);
        form->addRow(label, field);
    };
    addField(m_name, u"linguet_name"_s, localizationKey(u"LOCALIZER_NAME_LABEL"));
    addField(m_email, u"linguet_email"_s, localizationKey(u"LOCALIZER_EMAIL_LABEL"));
    addField(m_website, u"linguet_website"_s, localizationKey(u"LOCALIZER_WEBSITE_LABEL"));
    layout->addLayout(form);

    auto *test = new QPushButton(pane);
    test->setObjectName(u"testButton"_s);
    widgetlocalization::localize(*test, localizationKey(u"LOCALIZER_TEST"),
                                 localizationKey(u"LOCALIZER_TEST_TIP"));
    auto *exportButton = new QPushButton(pane);
    exportButton->setObjectName(u"exportButton"_s);
    widgetlocalization::localize(*exportButton, localizationKey(u"LOCALIZER_EXPORT"),
                                 localizationKey(u"LOCALIZER_EXPORT_TIP"));
    auto *revert = new QPushButton(pane);
    revert->setObjectName(u"revertButton"_s);
    widgetlocalization::localize(*revert, localizationKey(u"LOCALIZER_REVERT"),
                                 localizationKey(u"LOCALIZER_REVERT_TIP"));
    connect(test, &QPushButton::clicked, this, &LocalizationEditorWindow::testLocalization);
    connect(exportButton, &QPushButton::clicked, this, &LocalizationEditorWindow::exportLocalization);
    connect(revert, &QPushButton::clicked, this, &LocalizationEditorWindow::revertToInstalled);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(revert);
    buttons->addStretch(1);
    buttons->addWidget(test);
    buttons->addWidget(exportButton);
    layout->addLayout(buttons);

    m_problem = wrappingLabel(u"problemLabel"_s, pane);
    layout->addWidget(m_problem);
    layout->addStretch(1);
    m_tabs->addTab(pane, QString());
    // Sets or hides the problem label from the start, before any re-localisation.
    showProblem();
}

void LocalizationEditorWindow::localizeTexts()
{
    using namespace relocalization;
    const QString title = localizationKey(u"Linguet for %@").toString();
    // The title's base is stored on the window under stringKey, and the shown title is that format
    // filled with the editor's application name.
    setProperty(stringKey, title);
    setWindowTitle(localizedFormat(title, {m_editor.appName()}));
    // setBaseText records each base on the widget under its indexed key and returns the text to
    // show.
    m_tabs->setTabText(TranslateTab, setBaseText(*m_tabs, indexedKey(labelFormat, TranslateTab).constData(),
                                                 localizationKey(u"LOCALIZER_TRANSLATE_TAB").toString()));
    m_tabs->setTabText(TestAndExportTab,
                       setBaseText(*m_tabs, indexedKey(labelFormat, TestAndExportTab).constData(),
                                   localizationKey(u"Test and Export").toString()));
    // The combo's count equals the size of kindFilterBases from the constructor, so index i always
    // has a base.
    for (int i = 0; i < m_kindFilter->count(); ++i)
        m_kindFilter->setItemText(i, setBaseText(*m_kindFilter, indexedKey(titleFormat, i).constData(),
                                                 kindFilterBases[i].toString()));
    m_search->setPlaceholderText(
        setBaseText(*m_search, placeholderKey, localizationKey(u"LOCALIZER_SEARCH_PLACEHOLDER").toString()));
    // The search field's placeholder base also serves as its accessible name.
    m_search->setAccessibleName(setBaseText(*m_search, accessibleNameKey,
                                            localizationKey(u"LOCALIZER_SEARCH_PLACEHOLDER").toString()));
    m_progress->setText(m_editor.calculationString());
    showProblem();
}

void LocalizationEditorWindow::applyFilter()
{
    // The current word is read before the model changes, so the same word stays selected when it
    // is still in the result.
    const qsizetype current = currentWord();
    m_model->setWordIndexes(
        m_editor.filteredIndexes(m_search->text(), m_kindFilter->currentIndex(), foldedContains));
    // A word filtered out (rowOfWord below 0) falls back to the first row.
    const int row = std::max(0, m_model->rowOfWord(current));
    if (m_model->rowCount() > 0)
        m_table->setCurrentIndex(m_model->index(row, 0));
    // Called directly because setCurrentIndex emits currentRowChanged only when the row changes,
    // and after filtering the same row can hold a different word.
    showWord();
}

qsizetype LocalizationEditorWindow::currentWord() const
{
    // With no current row, row() is -1; callers treat any answer below 0 as no word.
    return m_model->wordIndex(m_table->currentIndex().row());
}

void LocalizationEditorWindow::showWord()
{
    const qsizetype word = currentWord();
    // Without a word, an empty entry clears all four panes.
    const LocalizerWord entry = word >= 0 ? m_editor.words().at(word) : LocalizerWord{};
    // Set while the panes are filled, so the textChanged raised by setPlainText is not written
    // back as an edit.
    m_showingWord = true;
    m_english->setPlainText(entry.english);
    m_description->setPlainText(entry.description);
    m_comment->setPlainText(entry.comment);
    m_translation->setPlainText(entry.localization);
    m_translation->setEnabled(word >= 0);
    m_showingWord = false;
    // An untranslated word shows no warning; only a non-empty translation whose placeholders
    // differ from the English does.
    m_placeholderWarning->setVisible(!entry.localization.isEmpty() &&
                                     !placeholdersMatch(entry.english, entry.localization));
}

void LocalizationEditorWindow::translationEdited()
{
    const qsizetype word = currentWord();
    // Ignores changes made by showWord and text typed while no word is current.
    if (m_showingWord || word < 0)
        return;
    const QString text = m_translation->toPlainText();
    // The editor's answer to setLocalization is handed to the model's wordsChanged so the table
    // shows the new text.
    m_model->wordsChanged(m_editor.setLocalization(word, text));
    m_placeholderWarning->setVisible(!text.isEmpty() &&
                                     !placeholdersMatch(m_editor.words().at(word).english, text));
}

void LocalizationEditorWindow::selectPrevious()
{
    step(-1);
}

void LocalizationEditorWindow::selectNext()
{
    step(1);
}

void LocalizationEditorWindow::step(int offset)
{
    const int rows = m_model->rowCount();
    if (rows == 0)
        return;
    // Clamped at both ends: on the last of 10 rows, a step forward stays on row 9, and a step back
    // from row 0 stays on row 0.
    const int row = std::clamp(m_table->currentIndex().row() + offset, 0, rows - 1);
    m_table->setCurrentIndex(m_model->index(row, 0));
    // The neighbour in the direction of travel stays in sight, so the next step is visible.
    m_table->scrollTo(m_model->index(std::clamp(row + offset, 0, rows - 1), 0));
    // The focus goes back to the translation, so the next word can be typed at once.
    m_translation->setFocus();
}

void LocalizationEditorWindow::tabChanged(int index)
{
    userSettings()->setValue(QLatin1StringView(tabIndexKey), index);
    // The progress figure is recalculated each time the Test and Export tab is shown.
    if (index == TestAndExportTab)
        m_progress->setText(m_editor.calculationString());
}

void LocalizationEditorWindow::showProblem()
{
    static const QHash<dictionaryfile::Problem, QStringView> problemBases{
        {dictionaryfile::Problem::Empty, localizationKey(u"LOCALIZER_OWN_DICTIONARY_EMPTY")},
        {dictionaryfile::Problem::Damaged, localizationKey(u"LOCALIZER_OWN_DICTIONARY_DAMAGED")},
        {dictionaryfile::Problem::OtherFormat, localizationKey(u"LOCALIZER_OWN_DICTIONARY_OTHER_FORMAT")},
        {dictionaryfile::Problem::NewerVersion, localizationKey(u"LOCALIZER_OWN_DICTIONARY_NEWER")},
    };
    // A problem absent from the table, including no problem at all, gives an empty view; the label
    // is then cleared and hidden.
    const QStringView base = problemBases.value(m_editor.userDictionaryProblem());
    m_problem->setText(base.isEmpty() ? QString() : localizedString(base.toString()));
    m_problem->setVisible(!base.isEmpty());
}

void LocalizationEditorWindow::reloadWords()
{
    // Reloads the words, then refreshes everything derived from them: the filtered list with the
    // panes, the progress and the problem.
    m_editor.loadData();
    applyFilter();
    m_progress->setText(m_editor.calculationString());
    showProblem();
}

void LocalizationEditorWindow::saveData()
{
    QString error;
    // A failed save is only logged, so closing, quitting and exporting go on.
    if (!m_editor.saveData(&error))
        qCWarning(velloraLog, "Localization not saved: %s", qUtf8Printable(error));
}

void LocalizationEditorWindow::testLocalization()
{
    QString error;
    // On failure an alert is shown and the window stays as it is.
    if (!m_editor.saveDataForTesting(&error)) {
        DialogPresenter::instance().showAlert(
            this, alert(u"Error!", u"Could not save localization. Please contact the Halvyn support."));
        return;
    }
    // After a successful test save, the list and the problem are refreshed and the window is
    // hidden. It opens again on the Test and Export tab with the search text selected.
    applyFilter();
    showProblem();
    hide();
    m_tabs->setCurrentIndex(TestAndExportTab);
    m_search->selectAll();
}

void LocalizationEditorWindow::exportLocalization()
{
    // Edits are saved before the panel opens; if saving fails, this is logged and the export still
    // goes on.
    saveData();
    DialogPresenter::FileRequest request;
    request.mode = DialogPresenter::FileMode::Save;
    request.title = localizedString(u"Export Halvyn Localizer File"_s);
    request.proposedName = m_editor.proposedExportName(m_name->text());
    request.fileType = u"linguetinter"_s;
    const QStringList chosen = DialogPresenter::instance().showFilePanel(this, request);
    if (chosen.isEmpty())
        return;
    // Only the first chosen path is used, and the extension is added when missing, so "de" becomes
    // "de.linguetinter".
    QString path = chosen.constFirst();
    if (!path.endsWith(u".linguetinter"_s))
        path += u".linguetinter"_s;

    QString error;
    if (!m_editor.exportTo(path, {m_name->text(), m_email->text(), m_website->text()}, &error)) {
        qCWarning(velloraLog, "Localization not exported: %s", qUtf8Printable(error));
        DialogPresenter::instance().showAlert(
            this, alert(u"Error!", u"Could not export localization. Please contact the Halvyn support."));
        return;
    }
    // The window is the timer's context, so the callback is dropped if the window is deleted
    // during the delay.
    QTimer::singleShot(scaledDelay(350ms), this, [this, path] {
        show();
        raise();
        activateWindow();
        // The application may end while the alert waits; the window is gone then.
        const QPointer<LocalizationEditorWindow> self(this);
        DialogPresenter::instance().showAlert(this, {AlertRequest::Style::Warning,
                                                     localizedString(u"You Rock!"_s),
                                                     localizedString(u"LOCALIZER_EXPORT_SUCCESS_INFO"_s),
                                                     {localizedString(u"OK"_s)}});
        if (!self)
            return;
        // After the alert, the window is hidden and the exported file is revealed through the
        // desktop services.
        hide();
        m_desktop.revealFile(path);
    });
}

void LocalizationEditorWindow::revertToInstalled()
{
    QString error;
    // On failure an alert is shown and the words stay as they are.
    if (!m_editor.revertToInstalled(&error)) {
        qCWarning(velloraLog, "Own localization not removed: %s", qUtf8Printable(error));
        DialogPresenter::instance().showAlert(
            this, alert(u"Error!", u"Could not save localization. Please contact the Halvyn support."));
        return;
    }
    // On success the words are reloaded, and the list, progress and problem follow.
    reloadWords();
}

void LocalizationEditorWindow::closeEvent(QCloseEvent *event)
{
    // Every close saves, whether from the close button or from close(); accepting lets the window
    // close.
    saveData();
    event->accept();
}
