#include "platform/system/systemlog.h"

// Debug lines (the PDF library's messages among them) are off unless the logging rules ask for them.
Q_LOGGING_CATEGORY(velloraLog, "vellora", QtInfoMsg)
