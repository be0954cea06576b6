#pragma once

#include <QString>

// Why a scan or a device request ended without a result, in the terms a window explains.
enum class ScanErrorKind {
    Cancelled,
    Jammed,
    NoDocuments,
    CoverOpen,
    DeviceBusy,
    DeviceGone,
    AccessDenied,
    IoError,
    NoMemory,
    Unsupported,
    InvalidSetting,
    WriteFailed,
    Other,
};

struct ScanError
{
    ScanErrorKind kind = ScanErrorKind::Other;
    // The library's or the system's own words, for the log.
    QString detail;
};
