#pragma once

#include <chrono>

class QWidget;

// Fades `view` in over `duration`, or shows it at once when the user switched animations off.
void fadeIn(QWidget *view, std::chrono::milliseconds duration);
