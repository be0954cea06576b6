#pragma once

#include <QSettings>

#include <memory>

// The application's user settings ("user defaults"): organisation "Halvyn", application
// "Vellora", whatever the QCoreApplication names are.
std::unique_ptr<QSettings> userSettings();
