#pragma once

#include <chrono>

class QRandomGenerator;

// How long the welcome view stays before the main view replaces it, and how its progress bar moves.
struct WelcomeTiming
{
    // The bar gains this much at every tick.
    static constexpr double progressStep = 0.0109;
    // The bar's value when the welcome view appears.
    static constexpr double initialProgress = 0.01;

    std::chrono::duration<double> duration;
    // A hundredth of the duration.
    std::chrono::duration<double> tickInterval;
};

// The duration is a base (1 s before the set-up is done; 1 or 2 s afterwards) plus 1 / (k + 0.23)
// seconds for a whole number k from 0 to 8.
WelcomeTiming welcomeTiming(int baseSeconds, int k);
WelcomeTiming randomWelcomeTiming(bool setupDone, QRandomGenerator &random);
