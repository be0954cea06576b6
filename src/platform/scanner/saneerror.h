#pragma once

#include "platform/scanner/scanerror.h"

#include <sane/sane.h>

// The library's status as an error a window can explain; `duringScan` tells a device that stops
// answering in the middle of a scan (it went away) from one that fails to open.
ScanError scanErrorFor(SANE_Status status, bool duringScan = false);
