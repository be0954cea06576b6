#include "package/packageformat.h"
#include "package/store/diskfolder.h"
#include "package/store/packagestore.h"
#include "package/store/recordcomparison.h"
#include "package/store/temporaryname.h"

#include "platform/filewrapper/beneathopen.h"
#include "platform/system/systemlog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace vellora::package {

namespace {

using beneath::FileDescriptor;

QString osError(int error = errno)
{
    return beneath::errorText(error);
}

// What the caller asked to save, checked before anything touches the disk.
struct PackageContents
{
    FileWrapper::Pointer database;
    FileWrapper::Pointer files;
};

std::optional<PackageContents> checkedContents(const FileWrapper::Pointer &package, QString *errorString)
{
    auto refuse = [errorString](QString reason) -> std::optional<PackageContents> {
        *errorString = u"Could not save: %1"_s.arg(reason);
        return std::nullopt;
    };
    if (!package || !package->isDirectory())
        return refuse(u"the package to write is not a folder"_s);
    PackageContents contents{package->child(packageformat::databaseFileName.toString()),
                             package->child(packageformat::filesFolderName.toString())};
    if (!contents.database || !contents.database->isRegularFile())
        return refuse(
            u"the package to write has no database file \"%1\""_s.arg(packageformat::databaseFileName));
    if (!contents.files || !contents.files->isDirectory())
        return refuse(u"the package to write has no folder \"%1\""_s.arg(packageformat::filesFolderName));
    for (auto it = contents.files->children().cbegin(); it != contents.files->children().cend(); ++it) {
        if (!it.value()->isDirectory())
            return refuse(u"the record \"%1\" is not a folder"_s.arg(it.key()));
    }
    return contents;
}

// The folder `name` in `folderFd` as a tree that reads from disk. readTree() takes a path; the
// descriptor's own entry in /proc names exactly the folder opened beneath the package, whatever
// happens to the path meanwhile.
FileWrapper::Pointer readFolderBack(int folderFd, const QByteArray &name, QString *errorString)
{
    FileDescriptor fd(beneath::open(folderFd, name, O_RDONLY | O_DIRECTORY));
    if (!fd.isValid()) {
        *errorString = osError();
        return nullptr;
    }
    return FileWrapper::readTree(u"/proc/self/fd/%1"_s.arg(fd.fd()), errorString);
}

// The saved package as a tree: the records in `readBack` come from the folder `filesFd` on disk,
// so that their bytes leave memory; the others are the caller's nodes, which already read from
// there. A record that cannot be read back keeps the caller's node: the save is done anyway.
FileWrapper::Pointer savedTree(const PackageContents &contents, int filesFd, const QSet<QString> &readBack,
                               const QString &path)
{
    FileWrapper::Pointer files = FileWrapper::directory();
    const QMap<QString, FileWrapper::Pointer> &records = contents.files->children();
    for (auto it = records.cbegin(); it != records.cend(); ++it) {
        FileWrapper::Pointer record = it.value();
        if (readBack.contains(it.key())) {
            QString detail;
            if (FileWrapper::Pointer onDisk = readFolderBack(filesFd, it.key().toUtf8(), &detail))
                record = std::move(onDisk);
            else
                qCWarning(velloraLog, "The record folder \"%s\" of \"%s\" could not be read back: %s",
                          qUtf8Printable(it.key()), qUtf8Printable(path), qUtf8Printable(detail));
        }
        static_cast<void>(files->addChild(it.key(), std::move(record)));
    }
    FileWrapper::Pointer package = FileWrapper::directory();
    static_cast<void>(package->addChild(packageformat::databaseFileName.toString(), contents.database));
    static_cast<void>(package->addChild(packageformat::filesFolderName.toString(), std::move(files)));
    return package;
}

// A save into an existing package. Until the new database is in place every step can be undone,
// and the destructor undoes what a failed save left. Whatever this save writes before it counts
// stands under a temporary name in the package folder, never in "Files".
class PackageUpdate
{
public:
    PackageUpdate(QString path, int packageFd) : m_path(std::move(path)), m_package(packageFd) {}
    ~PackageUpdate()
    {
        if (!m_committed)
            rollBack();
    }
    PackageUpdate(const PackageUpdate &) = delete;
    PackageUpdate &operator=(const PackageUpdate &) = delete;

    FileWrapper::Pointer run(const PackageContents &contents, QString *errorString);

private:
    bool fail(QString message)
    {
        m_error = std::move(message);
        return false;
    }
    bool isPackage();
    bool lockPackage();
    bool openFilesFolder();
    bool writeRecord(const QString &name, const FileWrapper &record);
    bool placeRecords();
    bool writeDatabase(const FileWrapper &database);
    void removeFromFiles(const QByteArray &name);
    void removeUnlisted(const FileWrapper &files, const QList<QByteArray> &namesBefore);
    void rollBack();

    QString m_path;
    FileDescriptor m_package;
    std::optional<FileDescriptor> m_files;
    // Record folders that this save wrote, in part or whole, and that did not reach their final
    // names: final name, temporary name in the package folder.
    QList<std::pair<QByteArray, QByteArray>> m_temporaries;
    // Record folders that this save put under their final names where there was nothing before.
    QList<QByteArray> m_placed;
    // Record folders that this save swapped in for different ones: final name, temporary name in
    // the package folder that now holds the folder that was there.
    QList<std::pair<QByteArray, QByteArray>> m_exchanged;
    QByteArray m_databaseTemporary;
    // Records whose nodes should read from this package after the save.
    QSet<QString> m_readBack;
    bool m_committed = false;
    QString m_error;
};

FileWrapper::Pointer PackageUpdate::run(const PackageContents &contents, QString *errorString)
{
    if (!isPackage() || !lockPackage() || !openFilesFolder()) {
        *errorString = m_error;
        return nullptr;
    }
    const std::optional<QList<QByteArray>> namesBefore = disk::listNames(m_files->fd());
    if (!namesBefore) {
        *errorString =
            u"Could not list the folder \"%1\": %2"_s.arg(packageformat::filesFolderName, osError());
        return nullptr;
    }
    const QSet<QByteArray> onDisk(namesBefore->cbegin(), namesBefore->cend());

    const QMap<QString, FileWrapper::Pointer> &records = contents.files->children();
    for (auto it = records.cbegin(); it != records.cend(); ++it) {
        const QByteArray name = it.key().toUtf8();
        const RecordOnDisk state = onDisk.contains(name)
                                       ? compareRecordOnDisk(m_files->fd(), name, *it.value())
                                       : RecordOnDisk::Missing;
        if (state == RecordOnDisk::SameFiles)
            continue;
        m_readBack.insert(it.key());
        if (state == RecordOnDisk::Missing && !writeRecord(it.key(), *it.value())) {
            *errorString = m_error;
            return nullptr;
        }
    }
    if (!placeRecords() || !writeDatabase(*contents.database)) {
        *errorString = m_error;
        return nullptr;
    }
    // The new database only counts once its name is durable; without that, keep every folder the
    // old one might list.
    if (!disk::syncFolder(m_package.fd())) {
        *errorString = u"Could not flush the package folder to disk: %1"_s.arg(osError());
        return nullptr;
    }
    removeUnlisted(*contents.files, *namesBefore);
    return savedTree(contents, m_files->fd(), m_readBack, m_path);
}

bool PackageUpdate::isPackage()
{
    struct stat status
    {
    };
    if (::fstatat(m_package.fd(), QByteArray(packageformat::databaseFileName.data()).constData(), &status,
                  AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(status.st_mode))
        return true;
    return fail(
        u"Could not save: \"%1\" is not a Vellora package (it holds no database file \"%2\"); it was left "
        u"unchanged"_s.arg(m_path, packageformat::databaseFileName));
}

// Two saves of one package, from two programs, must not interleave: one would take the folders
// that the other has placed but not yet listed in its database for folders no record needs.
bool PackageUpdate::lockPackage()
{
    if (::flock(m_package.fd(), LOCK_EX) == 0)
        return true;
    return fail(u"Could not save: the package \"%1\" could not be locked: %2"_s.arg(m_path, osError()));
}

bool PackageUpdate::openFilesFolder()
{
    const QByteArray name = QByteArray(packageformat::filesFolderName.data());
    m_files.emplace(beneath::open(m_package.fd(), name, O_RDONLY | O_DIRECTORY));
    if (m_files->isValid())
        return true;
    if (errno != ENOENT)
        return fail(u"Could not open the folder \"%1\": %2"_s.arg(packageformat::filesFolderName, osError()));
    if (::mkdirat(m_package.fd(), name.constData(), 0755) != 0)
        return fail(
            u"Could not create the folder \"%1\": %2"_s.arg(packageformat::filesFolderName, osError()));
    m_files.emplace(beneath::open(m_package.fd(), name, O_RDONLY | O_DIRECTORY));
    if (!m_files->isValid())
        return fail(u"Could not open the folder \"%1\": %2"_s.arg(packageformat::filesFolderName, osError()));
    if (!disk::syncFolder(m_files->fd()) || !disk::syncFolder(m_package.fd()))
        return fail(u"Could not flush the folder \"%1\" to disk: %2"_s.arg(packageformat::filesFolderName,
                                                                           osError()));
    return true;
}

// Writes the record folder under a temporary name, unflushed: placeRecords() flushes all of them
// at once before any takes its place.
bool PackageUpdate::writeRecord(const QString &name, const FileWrapper &record)
{
    const QString temporary = temporaryNameFor(name);
    m_temporaries.append({name.toUtf8(), temporary.toUtf8()});
    QString detail;
    if (!record.writeTree(m_path + u'/' + temporary, &detail, FileWrapper::Flush::ByCaller))
        return fail(u"Could not write the record folder \"%1\": %2"_s.arg(name, detail));
    return true;
}

// Every record folder that this save wrote is made durable, then moved to its final name, and
// those names are made durable before the database that lists them is written.
bool PackageUpdate::placeRecords()
{
    if (m_temporaries.isEmpty())
        return true;
    if (!disk::syncFileSystem(m_package.fd()))
        return fail(u"Could not flush the record folders to disk: %1"_s.arg(osError()));
    while (!m_temporaries.isEmpty()) {
        const auto [finalName, temporaryName] = m_temporaries.first();
        if (::renameat2(m_package.fd(), temporaryName.constData(), m_files->fd(), finalName.constData(),
                        RENAME_NOREPLACE) == 0) {
            m_temporaries.removeFirst();
            m_placed.append(finalName);
            continue;
        }
        // Something else holds the name (a damaged or foreign copy of the record): swap, so that
        // the old folder stays whole under the temporary name until the new database is in place.
        if (errno == EEXIST && ::renameat2(m_package.fd(), temporaryName.constData(), m_files->fd(),
                                           finalName.constData(), RENAME_EXCHANGE) == 0) {
            m_temporaries.removeFirst();
            m_exchanged.append({finalName, temporaryName});
            continue;
        }
        return fail(u"Could not move the record folder \"%1\" into place: %2"_s.arg(
            QString::fromUtf8(finalName), osError()));
    }
    if (!disk::syncFolder(m_files->fd()))
        return fail(u"Could not flush the folder \"%1\" to disk: %2"_s.arg(packageformat::filesFolderName,
                                                                           osError()));
    return true;
}

bool PackageUpdate::writeDatabase(const FileWrapper &database)
{
    QString detail;
    const std::optional<QByteArray> bytes = database.contents(&detail);
    if (!bytes)
        return fail(u"Could not read the new database: %1"_s.arg(detail));
    const QByteArray temporary = temporaryNameFor(packageformat::databaseFileName.toString()).toUtf8();
    FileDescriptor fd(beneath::open(m_package.fd(), temporary, O_WRONLY | O_CREAT | O_EXCL, 0644));
    if (!fd.isValid())
        return fail(u"Could not create the database file: %1"_s.arg(osError()));
    m_databaseTemporary = temporary;
    // writeAll() compares every write() with what it asked for and fails on the first error,
    // so a disk that fills up midway never passes for a complete file.
    if (!beneath::writeAll(fd.fd(), bytes->constData(), bytes->size(), &detail))
        return fail(u"Could not write the database file: %1"_s.arg(detail));
    struct stat status
    {
    };
    if (::fstat(fd.fd(), &status) != 0)
        return fail(u"Could not write the database file: %1"_s.arg(osError()));
    if (status.st_size != bytes->size())
        return fail(u"Could not write the database file: %1 of %2 bytes were written"_s.arg(status.st_size)
                        .arg(bytes->size()));
    if (::fsync(fd.fd()) != 0)
        return fail(u"Could not flush the database file to disk: %1"_s.arg(osError()));
    if (!fd.close())
        return fail(u"Could not write the database file: %1"_s.arg(osError()));
    if (::renameat(m_package.fd(), temporary.constData(), m_package.fd(),
                   QByteArray(packageformat::databaseFileName.data()).constData()) != 0)
        return fail(u"Could not move the database file into place: %1"_s.arg(osError()));
    m_databaseTemporary.clear();
    m_committed = true;
    return true;
}

// Moves the folder out of "Files" to a temporary name first, so that a crash halfway through the
// removal leaves a leftover to be cleared, never a half-removed folder under a record's name.
void PackageUpdate::removeFromFiles(const QByteArray &name)
{
    const QByteArray temporary = temporaryNameFor(QString::fromUtf8(name)).toUtf8();
    if (::renameat(m_files->fd(), name.constData(), m_package.fd(), temporary.constData()) != 0) {
        qCWarning(velloraLog, "Could not remove the folder \"%s\" from \"%s\": %s", name.constData(),
                  qUtf8Printable(m_path), qUtf8Printable(osError()));
        return;
    }
    if (!disk::removeTree(m_package.fd(), temporary))
        qCWarning(velloraLog, "Could not remove \"%s\" from \"%s\": %s", temporary.constData(),
                  qUtf8Printable(m_path), qUtf8Printable(osError()));
}

// After the new database is in place: the folders of deleted records, the folders replaced by
// this save and leftovers of earlier saves go. Files in "Files" are no records and stay (a file
// manager's settings file, for one); a symbolic link goes, as no package holds one and one there
// keeps the package from opening (removing it never touches what it points to). A failure here
// loses nothing (the next save tries again), so it is logged rather than failing a save that is
// already on disk.
void PackageUpdate::removeUnlisted(const FileWrapper &files, const QList<QByteArray> &namesBefore)
{
    for (const QByteArray &name : namesBefore) {
        if (!files.children().contains(QString::fromUtf8(name)) && disk::isFolderOrLink(m_files->fd(), name))
            removeFromFiles(name);
    }
    // The folders replaced by this save are among these.
    if (const std::optional<QList<QByteArray>> names = disk::listNames(m_package.fd())) {
        for (const QByteArray &name : *names) {
            if (isTemporaryName(QString::fromUtf8(name)) && !disk::removeTree(m_package.fd(), name))
                qCWarning(velloraLog, "Could not remove \"%s\" from \"%s\": %s", name.constData(),
                          qUtf8Printable(m_path), qUtf8Printable(osError()));
        }
    }
    if (!disk::syncFolder(m_files->fd()))
        qCWarning(velloraLog, "Could not flush the folder \"Files\" of \"%s\" to disk: %s",
                  qUtf8Printable(m_path), qUtf8Printable(osError()));
}

// Puts back what the failed save changed; the old database never left its place.
void PackageUpdate::rollBack()
{
    if (!m_databaseTemporary.isEmpty())
        static_cast<void>(::unlinkat(m_package.fd(), m_databaseTemporary.constData(), 0));
    if (!m_files || !m_files->isValid())
        return;
    for (const auto &[finalName, temporary] : std::as_const(m_exchanged)) {
        if (::renameat2(m_package.fd(), temporary.constData(), m_files->fd(), finalName.constData(),
                        RENAME_EXCHANGE) != 0)
            qCWarning(velloraLog, "Could not put the folder \"%s\" of \"%s\" back: %s", finalName.constData(),
                      qUtf8Printable(m_path), qUtf8Printable(osError()));
        else
            static_cast<void>(disk::removeTree(m_package.fd(), temporary));
    }
    for (const QByteArray &name : std::as_const(m_placed))
        removeFromFiles(name);
    for (const auto &[finalName, temporary] : std::as_const(m_temporaries))
        static_cast<void>(disk::removeTree(m_package.fd(), temporary));
    static_cast<void>(disk::syncFolder(m_files->fd()));
}

// Leftovers of first saves of this same package that were cut short.
void removeStaleNewPackages(int parentFd, const QString &packageName)
{
    const std::optional<QList<QByteArray>> names = disk::listNames(parentFd);
    if (!names)
        return;
    for (const QByteArray &name : *names) {
        if (isTemporaryNameFor(QString::fromUtf8(name), packageName))
            static_cast<void>(disk::removeTree(parentFd, name));
    }
}

// The first save of a package: built whole under a temporary name beside it, then renamed into
// place, so that the package name never shows a half-written package.
FileWrapper::Pointer createPackage(const QString &path, const PackageContents &contents, QString *errorString)
{
    const QFileInfo info(path);
    const QString parentPath = info.absolutePath();
    const QString packageName = info.fileName();
    FileDescriptor parent(
        ::open(QFile::encodeName(parentPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent.isValid()) {
        *errorString = u"Could not open the folder \"%1\": %2"_s.arg(parentPath, osError());
        return nullptr;
    }
    removeStaleNewPackages(parent.fd(), packageName);

    FileWrapper::Pointer package = FileWrapper::directory();
    static_cast<void>(package->addChild(packageformat::databaseFileName.toString(), contents.database));
    static_cast<void>(package->addChild(packageformat::filesFolderName.toString(), contents.files));
    const QString temporary = temporaryNameFor(packageName);
    const QByteArray temporaryName = temporary.toUtf8();
    QString detail;
    if (!package->writeTree(parentPath + u'/' + temporary, &detail, FileWrapper::Flush::ByCaller)) {
        static_cast<void>(disk::removeTree(parent.fd(), temporaryName));
        *errorString = u"Could not write the new package: %1"_s.arg(detail);
        return nullptr;
    }
    // One flush for every file and folder of the new package, before its name makes it count.
    if (!disk::syncFileSystem(parent.fd())) {
        const int error = errno;
        static_cast<void>(disk::removeTree(parent.fd(), temporaryName));
        *errorString = u"Could not flush the new package to disk: %1"_s.arg(osError(error));
        return nullptr;
    }
    if (::renameat2(parent.fd(), temporaryName.constData(), parent.fd(),
                    QFile::encodeName(packageName).constData(), RENAME_NOREPLACE) != 0) {
        const int error = errno;
        static_cast<void>(disk::removeTree(parent.fd(), temporaryName));
        *errorString = u"Could not move the new package into place: %1"_s.arg(osError(error));
        return nullptr;
    }
    if (!disk::syncFolder(parent.fd())) {
        *errorString = u"Could not flush the folder \"%1\" to disk: %2"_s.arg(parentPath, osError());
        return nullptr;
    }
    const QStringList records = contents.files->children().keys();
    const FileDescriptor savedFd(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const FileDescriptor filesFd(
        savedFd.isValid() ? beneath::open(savedFd.fd(), QByteArray(packageformat::filesFolderName.data()),
                                          O_RDONLY | O_DIRECTORY)
                          : -1);
    return savedTree(contents, filesFd.fd(), QSet<QString>(records.cbegin(), records.cend()), path);
}

} // namespace

FileWrapper::Pointer writePackage(const FileWrapper::Pointer &package, const QString &packagePath,
                                  QString *errorString)
{
    QString error;
    FileWrapper::Pointer saved;
    const QString path = QDir::cleanPath(packagePath);
    if (const std::optional<PackageContents> contents = checkedContents(package, &error)) {
        FileDescriptor packageFd(
            ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (packageFd.isValid())
            saved = PackageUpdate(path, packageFd.release()).run(*contents, &error);
        else if (errno == ENOENT)
            saved = createPackage(path, *contents, &error);
        else if (errno == ENOTDIR)
            error = u"Could not save: \"%1\" exists and is not a folder; it was left unchanged"_s.arg(path);
        else
            error = u"Could not open the package folder \"%1\": %2"_s.arg(path, osError());
    }
    if (!saved && errorString)
        *errorString = error;
    return saved;
}

} // namespace vellora::package
