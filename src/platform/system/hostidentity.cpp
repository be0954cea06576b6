/*
 * Builds the host text from the machine's host name and a name taken from the password database
 * entry for the real user id.
 */
#include "platform/system/hostidentity.h"

#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

QString fullUserName()
{
    long bufferSize = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf answers -1 when it sets no limit; 16384 bytes is used then.
    std::vector<char> buffer(bufferSize > 0 ? std::size_t(bufferSize) : 16384);
    passwd entry{};
    passwd *found = nullptr;
    // When the lookup fails or finds no entry, the USER environment variable stands in.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return qEnvironmentVariable("USER");
    // The GECOS field holds the full name first, then office and phone numbers after commas.
    const QString gecos = QString::fromLocal8Bit(found->pw_gecos ? found->pw_gecos : "");
    const QString fullName = gecos.section(u',', 0, 0).trimmed();
    return fullName.isEmpty() ? QString::fromLocal8Bit(found->pw_name) : fullName;
}

} // namespace

QString currentHostText()
{
    return u"%1 (%2)"_s.arg(QSysInfo::machineHostName(), fullUserName());
}
