#pragma once

#include "platform/filewrapper/filewrapper.h"

#include <QByteArray>

namespace vellora::package {

enum class RecordOnDisk {
    // Absent, different, or in doubt (a symbolic link, an unreadable file): to be written anew.
    Missing,
    // The same names and bytes, but the nodes read elsewhere or hold their bytes in memory.
    SameBytes,
    // Every file node reads from the very file on disk: a record read from this package.
    SameFiles,
};

// How the folder `name` in `filesFd` compares with `record`.
[[nodiscard]] RecordOnDisk compareRecordOnDisk(int filesFd, const QByteArray &name,
                                               const FileWrapper &record);

} // namespace vellora::package
