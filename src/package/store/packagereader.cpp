#include "package/packageformat.h"
#include "package/store/diskfolder.h"
#include "package/store/packagestore.h"
#include "package/store/temporaryname.h"

#include "platform/filewrapper/beneathopen.h"

#include <QFile>

#include <fcntl.h>

using namespace Qt::StringLiterals;

namespace vellora::package {

namespace {

// Drops the leftovers of an interrupted save from `folder` and, where the disk lets us, from
// `folderFd`. Failing to remove them is no reason to refuse the package: the next save tries again.
void dropLeftovers(FileWrapper &folder, int folderFd)
{
    const QStringList names = folder.children().keys();
    for (const QString &name : names) {
        if (!isTemporaryName(name))
            continue;
        folder.removeChild(name);
        if (folderFd >= 0)
            static_cast<void>(disk::removeTree(folderFd, name.toUtf8()));
    }
}

} // namespace

FileWrapper::Pointer readPackage(const QString &packagePath, QString *errorString)
{
    auto fail = [errorString](QString message) -> FileWrapper::Pointer {
        if (errorString)
            *errorString = std::move(message);
        return nullptr;
    };
    QString detail;
    FileWrapper::Pointer tree = FileWrapper::readTree(packagePath, &detail);
    if (!tree)
        return fail(u"Could not read the package: %1"_s.arg(detail));
    const FileWrapper::Pointer database = tree->child(packageformat::databaseFileName.toString());
    if (!database || !database->isRegularFile())
        return fail(u"\"%1\" is not a Vellora package: it holds no database file \"%2\""_s.arg(
            packagePath, packageformat::databaseFileName));
    const FileWrapper::Pointer files = tree->child(packageformat::filesFolderName.toString());
    if (files && !files->isDirectory())
        return fail(u"\"%1\" is not a Vellora package: \"%2\" is not a folder"_s.arg(
            packagePath, packageformat::filesFolderName));

    // Opened again only to tidy up; a read-only package fails here and still opens.
    beneath::FileDescriptor packageFd(
        ::open(QFile::encodeName(packagePath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    dropLeftovers(*tree, packageFd.fd());
    if (files) {
        beneath::FileDescriptor filesFd(packageFd.isValid()
                                            ? beneath::open(packageFd.fd(),
                                                            QByteArray(packageformat::filesFolderName.data()),
                                                            O_RDONLY | O_DIRECTORY)
                                            : -1);
        dropLeftovers(*files, filesFd.fd());
    }
    return tree;
}

} // namespace vellora::package
