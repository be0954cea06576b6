#pragma once

#include "platform/keyed/keyedvalue.h"

#include <QJsonValue>

// A decoded keyed-archive value as JSON: objects with their class under "$class", dates as
// ISO 8601 texts in UTC with milliseconds, data as its size and MD5 digest; a data value that is
// itself a keyed archive (the sealed container) is shown decoded under "archive".
QJsonValue archiveValueToJson(const vellora::keyed::Value &value);
