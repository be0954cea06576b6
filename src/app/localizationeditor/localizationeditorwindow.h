#pragma once

#include "localize/localizereditor.h"

#include <QWidget>

class DesktopServices;
class LocalizerWordsModel;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTableView;

// The translator's window: the list of base strings on the left (search, kind filter), the
// chosen text with its English original, description and comment and the translation being
// typed on the right; a second tab tests the translation in the running application, exports it
// for the maker or goes back to the installed texts. One window serves the whole application and
// is hidden, not destroyed, after a test or an export.
class LocalizationEditorWindow final : public QWidget
{
    Q_OBJECT

public:
    enum Tab { TranslateTab, TestAndExportTab };

    explicit LocalizationEditorWindow(DesktopServices &desktop, QWidget *parent = nullptr);

    // The application's editor, created on first use and shown again later.
    static LocalizationEditorWindow *showShared();

    const LocalizerEditor &editor() const { return m_editor; }

    void testLocalization();
    void exportLocalization();
    void revertToInstalled();
    void selectPrevious();
    void selectNext();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildTranslatePane();
    void buildTestAndExportPane();
    void localizeTexts();
    void applyFilter();
    void showWord();
    void translationEdited();
    void step(int offset);
    void tabChanged(int index);
    void showProblem();
    void reloadWords();
    qsizetype currentWord() const;
    void saveData();

    DesktopServices &m_desktop;
    LocalizerEditor m_editor;
    LocalizerWordsModel *m_model = nullptr;
    QSplitter *m_splitter = nullptr;
    QLineEdit *m_search = nullptr;
    QComboBox *m_kindFilter = nullptr;
    QTableView *m_table = nullptr;
    QTabWidget *m_tabs = nullptr;
    QPlainTextEdit *m_english = nullptr;
    QPlainTextEdit *m_description = nullptr;
    QPlainTextEdit *m_comment = nullptr;
    QPlainTextEdit *m_translation = nullptr;
    QLabel *m_placeholderWarning = nullptr;
    QLabel *m_progress = nullptr;
    QLabel *m_problem = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_email = nullptr;
    QLineEdit *m_website = nullptr;
    // Set while the translation field is filled from the list, which is no edit.
    bool m_showingWord = false;
};
