#include "platform/system/folderlisting.h"

#include "platform/system/localpath.h"

#include <cerrno>
#include <cstring>

#include <dirent.h>

using namespace Qt::StringLiterals;

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Closes the stream on every return path.
struct FolderStream
{
    DIR *stream;
    ~FolderStream()
    {
        if (stream)
            ::closedir(stream);
    }
};

} // namespace

std::optional<QStringList> folderEntries(const QString &folder, QString *errorString)
{
    // readdir, not QDir: it keeps the file system's order and says why a folder cannot be read.
    const FolderStream folderStream{::opendir(encodeLocalPath(folder).constData())};
    if (!folderStream.stream) {
        *errorString = folder + u": "_s + systemError(errno);
        return std::nullopt;
    }
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    QStringList entries;
    for (;;) {
        errno = 0;
        const dirent *entry = ::readdir(folderStream.stream);
        if (!entry)
            break;
        if (entry->d_name[0] != '.')
            entries.append(prefix + decodeLocalPath(entry->d_name));
    }
    if (errno != 0) {
        *errorString = folder + u": "_s + systemError(errno);
        return std::nullopt;
    }
    return entries;
}
