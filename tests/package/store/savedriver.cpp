// Performs one save of a stand-in scenario, as a process of its own, so that the tests can kill it
// or make its system calls fail at chosen points.
//
//   vellora_store_savedriver save <scenario> <package> [--announce]
//   vellora_store_savedriver read <package>
//
// save: exit status 0 when the save succeeded, FailedExitCode with the message on stderr when it
// failed. With --announce, "ready" goes to stdout just before the save starts.
// read: the records of the package read, one a line, on stdout.

#include "driverrun.h"
#include "standinpackage.h"

#include "package/store/packagestore.h"

#include <QString>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

int fail(const QString &message)
{
    std::fprintf(stderr, "%s\n", qUtf8Printable(message));
    return storetest::FailedExitCode;
}

int save(const QString &scenarioName, const QString &packagePath, bool announce)
{
    const storetest::Scenario scenario = storetest::scenario(scenarioName);
    QString error;
    const vellora::FileWrapper::Pointer tree = storetest::treeToSave(packagePath, scenario, &error);
    if (!tree)
        return fail(error);
    if (announce) {
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
    }
    if (!vellora::package::writePackage(tree, packagePath, &error))
        return fail(error);
    return 0;
}

int read(const QString &packagePath)
{
    QString error;
    const vellora::FileWrapper::Pointer tree = vellora::package::readPackage(packagePath, &error);
    if (!tree)
        return fail(error);
    if (const vellora::FileWrapper::Pointer files = tree->child(u"Files"_s)) {
        for (const QString &record : files->children().keys())
            std::printf("%s\n", qUtf8Printable(record));
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (arguments.size() >= 3 && arguments[0] == u"save")
        return save(arguments[1], arguments[2], arguments.contains(u"--announce"_s));
    if (arguments.size() == 2 && arguments[0] == u"read")
        return read(arguments[1]);
    return fail(u"usage: vellora_store_savedriver save <scenario> <package> [--announce] | read <package>"_s);
}
