/*
 * Derives the welcome view's duration from a base and k, and picks both at random.
 */
#include "shell/welcometiming.h"

#include <QRandomGenerator>

WelcomeTiming welcomeTiming(int baseSeconds, int k)
{
    // For base 1 and k 0 the duration is 1 + 1/0.23 ≈ 5.35 s; k 8 gives about 1.12 s.
    const std::chrono::duration<double> duration(baseSeconds + 1.0 / (k + 0.23));
    return {duration, duration / 100.0};
}

WelcomeTiming randomWelcomeTiming(bool setupDone, QRandomGenerator &random)
{
    // bounded(2) gives 0 or 1, so the base is 1 or 2 after set-up; bounded(9) gives k from 0 to 8.
    const int base = setupDone ? 1 + int(random.bounded(2)) : 1;
    return welcomeTiming(base, int(random.bounded(9)));
}
