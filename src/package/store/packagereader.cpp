#include "package/packageformat.h"
#include "package/store/packagestore.h"
#include "package/store/temporaryname.h"

using namespace Qt::StringLiterals;

namespace vellora::package {

namespace {

// Leaves out of `folder` the children that `isNoPart` names. The disk is not touched: a read may
// be only a look at the package, and the next save tidies up.
template <typename Predicate> void leaveOut(FileWrapper &folder, Predicate isNoPart)
{
    const QStringList names = folder.children().keys();
    for (const QString &name : names) {
        if (isNoPart(name, *folder.child(name)))
            folder.removeChild(name);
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

    // Leftovers of an interrupted save stand in the package folder; in "Files" only folders are
    // records, whatever their names.
    leaveOut(*tree, [](const QString &name, const FileWrapper &) { return isTemporaryName(name); });
    if (files)
        leaveOut(*files, [](const QString &, const FileWrapper &node) { return !node.isDirectory(); });
    return tree;
}

} // namespace vellora::package
