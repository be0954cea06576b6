#pragma once

#include <QLatin1StringView>
#include <QStringView>

#include <span>

class Document;
class MainView;

// The archive's menu commands and the main-view operation each one runs.
struct ArchiveCommand
{
    QLatin1StringView action;
    void (MainView::*operation)();
};

// Every command the archive forwards to its main view, in menu order.
std::span<const ArchiveCommand> archiveCommands();

// Whether the command is enabled now: the main view decides once it exists (its own table knows
// the commands that need a group to exist); before that the archive's rules apply, which enable
// nothing until the main view is loaded.
bool isArchiveCommandEnabled(QStringView action, const Document &document, const MainView *mainView);

// Runs the command when it is enabled and answers whether it ran. Without a main view the archive
// export only sounds the beep.
bool runArchiveCommand(QStringView action, Document &document, MainView *mainView);
