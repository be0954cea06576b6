#include "platform/system/systemlog.h"

Q_LOGGING_CATEGORY(velloraLog, "vellora")
