/*
 * Holds a rendering's progress in an atomic double so any thread can read it, and emits
 * progressChanged only when the clamped value actually changes.
 */
#include "print/printprogress.h"

#include <algorithm>
#include <cmath>

PrintProgress::PrintProgress(QObject *parent) : QObject(parent) {}

double PrintProgress::progress() const
{
    return m_progress.load();
}

void PrintProgress::setProgress(double progress)
{
    // NaN would pass through std::clamp unchanged, so it becomes 0.0; any other value is held to
    // the range, so 1.4 becomes 1.0.
    const double clamped = std::isnan(progress) ? 0.0 : std::clamp(progress, 0.0, 1.0);
    // exchange returns the old value, so setting the same clamped value twice emits only once.
    if (m_progress.exchange(clamped) != clamped)
        Q_EMIT progressChanged(clamped);
}
