/*
 * Maps a SANE status to the program's error kinds and keeps the library's own status text as the
 * detail. Statuses not singled out here become Other.
 */
#include "platform/scanner/saneerror.h"

ScanError scanErrorFor(SANE_Status status, bool duringScan)
{
    ScanErrorKind kind = ScanErrorKind::Other;
    switch (status) {
    case SANE_STATUS_CANCELLED:
        kind = ScanErrorKind::Cancelled;
        break;
    case SANE_STATUS_JAMMED:
        kind = ScanErrorKind::Jammed;
        break;
    case SANE_STATUS_NO_DOCS:
        kind = ScanErrorKind::NoDocuments;
        break;
    case SANE_STATUS_COVER_OPEN:
        kind = ScanErrorKind::CoverOpen;
        break;
    case SANE_STATUS_DEVICE_BUSY:
        kind = ScanErrorKind::DeviceBusy;
        break;
    case SANE_STATUS_ACCESS_DENIED:
        kind = ScanErrorKind::AccessDenied;
        break;
    case SANE_STATUS_IO_ERROR:
        // Outside a scan, an I/O error or an invalid argument is taken as a device that is no
        // longer there. During a scan, both keep their own kinds.
        kind = duringScan ? ScanErrorKind::IoError : ScanErrorKind::DeviceGone;
        break;
    case SANE_STATUS_NO_MEM:
        kind = ScanErrorKind::NoMemory;
        break;
    case SANE_STATUS_UNSUPPORTED:
        kind = ScanErrorKind::Unsupported;
        break;
    case SANE_STATUS_INVAL:
        kind = duringScan ? ScanErrorKind::InvalidSetting : ScanErrorKind::DeviceGone;
        break;
    default:
        break;
    }
    return {kind, QString::fromUtf8(sane_strstatus(status))};
}
