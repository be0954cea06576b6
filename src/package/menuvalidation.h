#pragma once

#include <QStringView>

// What decides whether a menu command of an archive window is enabled.
struct MenuValidationState
{
    bool isMainViewLoaded = false;
    bool isSetupDone = false;
    bool isKeyWindow = false;
    bool hasSelectedGroup = false;
    bool hasSelectedDocument = false;
};

// The rule for one command, by its action name (for example "mainViewDeleteGroupAction:").
// Locks never disable a command; the operations that locks forbid refuse with an alert.
bool validateUserInterfaceItem(QStringView command, const MenuValidationState &state);
