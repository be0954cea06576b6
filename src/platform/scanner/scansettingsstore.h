#pragma once

#include "platform/scanner/scanoptions.h"

// The last scan's device and settings, kept in the user settings so that the next scan starts
// where the user left off.
ScanSettings lastScanSettings();
void rememberScanSettings(const ScanSettings &settings);
