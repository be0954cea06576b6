#include "cli/cliui.h"

#include <cstdio>

int CliUi::runModalAlert(const AlertRequest &alert)
{
    std::fprintf(stderr, "%s\n%s\n", qUtf8Printable(alert.title), qUtf8Printable(alert.text));
    // The only question asked while a command runs is whether to take over an archive that is
    // open elsewhere: the second answer takes it over. Other alerts only inform.
    return m_takeOver ? AlertSecondButtonReturn : AlertFirstButtonReturn;
}
