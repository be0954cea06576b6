#pragma once

#include <QString>
#include <QVariant>

// The text that a "%@" in a message gives for a value: texts as they are, numbers in their plain
// decimal form (1024.0 gives "1024"), booleans as 1 or 0, dates as "2026-09-25 08:30:00 +0000"
// in UTC, lists joined by ", ", and an absent value as "(null)".
QString objectDescription(const QVariant &value);
