#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class QAction;
class QMainWindow;
class QMenu;
class QToolBar;

// The menu bar and tool bar of one archive window. Archive commands carry their action name
// ("mainViewNewGroupAction:"); the window enables them by its rules and runs them. Application
// commands (new, open, quit, …) are always available.
class ArchiveActions final : public QObject
{
    Q_OBJECT

public:
    explicit ArchiveActions(QMainWindow &window);

    // Archive commands by action name.
    const QHash<QString, QAction *> &archiveCommands() const { return m_archiveCommands; }
    QAction *action(const QString &name) const { return m_actions.value(name); }
    QMenu *recentMenu() const { return m_recentMenu; }
    // Lists the groups a selected record can move to; the window fills it when it opens.
    QMenu *moveToGroupMenu() const { return m_moveToGroupMenu; }
    QToolBar *mainToolBar() const { return m_toolBar; }

Q_SIGNALS:
    // An archive command was triggered.
    void archiveCommandTriggered(const QString &action);
    // About to show a menu: the enabled states are to be brought up to date.
    void aboutToShowMenu();

private:
    QAction *add(QMenu *menu, const QString &name, QStringView textBase, const QString &icon);

    QMainWindow &m_window;
    QHash<QString, QAction *> m_actions;
    QHash<QString, QAction *> m_archiveCommands;
    QMenu *m_recentMenu = nullptr;
    QMenu *m_moveToGroupMenu = nullptr;
    QToolBar *m_toolBar = nullptr;
};
