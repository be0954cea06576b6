#pragma once

#include "app/preferences/preferenceswindow.h"
#include "package/documentui.h"

#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <memory>

class ApplicationController;
class ArchiveActions;
class ArchivePopovers;
class Document;
class MainView;
class MainViewWidget;
class QStackedWidget;
class ScannerWindow;
class WelcomeView;

// One window per open archive. It owns the archive, shows the welcome view while it starts, then
// the main view, and carries the menus and tool bar whose commands act on the archive. Closing it
// saves the archive as no longer open here; the window deletes itself once closed.
class ArchiveWindow final : public QMainWindow, public DocumentUi
{
    Q_OBJECT

public:
    ArchiveWindow(std::unique_ptr<Document> document, ApplicationController &application);
    ~ArchiveWindow() override;

    Document &document() const { return *m_document; }
    MainView *mainView() const { return m_mainView.get(); }
    MainViewWidget *mainViewWidget() const { return m_mainViewWidget; }
    ArchiveActions &actions() const { return *m_actions; }
    // The archive's preferences window, made when it is first shown; nullptr until then.
    PreferencesWindow *preferencesWindow() const { return m_preferencesWindow; }
    void showPreferencesWindow();
    ArchivePopovers &popovers() const { return *m_popovers; }

    // The window's set-up: the archive's own, then the welcome phase and the main view.
    void start();
    // Closes without the close procedure, once the application has saved the archive.
    void closeForQuit();

    // DocumentUi
    int runModalAlert(const AlertRequest &alert) override;
    void setDocumentEdited(bool edited) override;
    bool isKeyWindow() const override;
    std::optional<qint64> selectedGroupRow() const override;
    std::optional<qint64> selectedDocumentRow() const override;
    void selectGroupRow(std::optional<qint64> row) override;
    void selectDocumentRow(std::optional<qint64> row) override;
    std::optional<QString> chooseSaveLocation(const QString &proposedName) override;
    std::optional<QString> chooseExportLocation(const SavePanelRequest &panel) override;
    std::function<void()> applicationTermination() const override;
    void beep() override;

    // The enabled state of every archive command, by the archive's rules.
    void updateActions();
    // Opens this archive's scanner window, made on first use.
    void showScannerSheet();
    ScannerWindow *scannerWindow() const { return m_scannerWindow; }

Q_SIGNALS:
    // The main view has replaced the welcome view; the archive's commands work from now on.
    void mainViewLoaded();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void showWelcomeView();
    void endWelcome();
    void swapView(QWidget *view);
    void updateTitle();
    void runArchiveCommand(const QString &action);
    void saveArchive();
    void requestClose();
    void closeApproved();
    void deleteWhenNoDialogWaits();
    void showCloseFailure(const QString &reason);
    // A critical alert: the translated text of `textKey`, then `detail` (a reason or a path).
    void showError(const QString &textKey, const QString &detail);
    void restoreGeometryForArchive();
    void saveGeometryForArchive();
    void fillRecentMenu();
    void fillMoveToGroupMenu();
    // The control a popover opened by the action points at: its tool bar button, or the window.
    QWidget &popoverAnchor(const QString &action) const;

    std::unique_ptr<Document> m_document;
    ApplicationController &m_application;
    ArchiveActions *m_actions = nullptr;
    QStackedWidget *m_docView = nullptr;
    QStackedWidget *m_toolbarArea = nullptr;
    QPointer<WelcomeView> m_welcomeView;
    QPointer<PreferencesWindow> m_preferencesWindow;
    MainViewWidget *m_mainViewWidget = nullptr;
    std::unique_ptr<MainView> m_mainView;
    QTimer m_welcomeTimer;
    ScannerWindow *m_scannerWindow = nullptr;
    enum class CloseState { Open, Closing, Approved };
    CloseState m_closeState = CloseState::Open;
    // The last save panel was closed without a location (or refused an existing one).
    bool m_savePanelCancelled = false;
    std::unique_ptr<ArchivePopovers> m_popovers;
};
