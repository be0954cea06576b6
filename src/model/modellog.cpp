/*
 * Defines the velloraLog category under the name "vellora".
 */
#include "model/modellog.h"

Q_LOGGING_CATEGORY(velloraLog, "vellora")
