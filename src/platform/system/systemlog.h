#pragma once

#include <QLoggingCategory>

// The system log: one-line diagnostics such as "ERROR SAVING: …". Every layer writes to this
// one category, "vellora".
Q_DECLARE_LOGGING_CATEGORY(velloraLog)
