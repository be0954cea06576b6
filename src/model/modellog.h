#pragma once

#include <QLoggingCategory>

// The system log of the archive: one-line diagnostics.
Q_DECLARE_LOGGING_CATEGORY(velloraLog)
