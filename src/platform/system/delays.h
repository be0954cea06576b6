#pragma once

#include <chrono>

// Work after a user action is chained by short one-shot delays on the main thread (0.36 s after
// a busy indicator, 360 s between automatic saves, …). Every such delay goes through here so
// that tests can shorten all of them at once: the environment variable VELLORA_TIME_SCALE (a
// factor, 1 when unset or invalid) scales them. Nothing else may shorten a delay.
std::chrono::milliseconds scaledDelay(std::chrono::milliseconds delay);
