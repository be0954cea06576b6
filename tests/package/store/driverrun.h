#pragma once

#include <QByteArray>
#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Runs the save driver (vellora_store_savedriver) as a process of its own, optionally under
// strace, which kills it or makes a system call fail at a chosen invocation.
namespace storetest {

// The driver's exit status for a save or read that failed; the sanitizers use 1 for their own
// failures.
inline constexpr int FailedExitCode = 3;

struct DriverRun
{
    bool started = false;
    // Ended by SIGKILL (strace passes the tracee's death on to itself).
    bool killed = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

[[nodiscard]] QString straceProgram();
[[nodiscard]] QString driverProgram();
// The environment the driver runs in: the test's own, without leak checking.
[[nodiscard]] QProcessEnvironment driverEnvironment();

// `straceOptions` empty: the driver alone. `prefix` runs before it all (for example setpriv).
[[nodiscard]] DriverRun runDriver(const QStringList &arguments, const QStringList &straceOptions = {},
                                  const QStringList &prefix = {});

// A folder for the packages of many driver runs: in memory (/dev/shm) where there is such a file
// system, as a killed process leaves the same disk state there while flushing costs nothing.
[[nodiscard]] QString scratchFolderTemplate(const QString &testName);

// How often the driver calls each system call when run with `arguments` (strace -f -c).
[[nodiscard]] QMap<QString, int> countSystemCalls(const QStringList &arguments, QString *errorString);

// The system calls through which a save changes the disk, as the kill sweep and the fault
// injection go through them.
[[nodiscard]] QStringList savingSystemCalls();

} // namespace storetest
