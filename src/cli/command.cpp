/*
 * Shared output helpers: errors go prefixed to standard error, results unchanged to standard
 * output.
 */
#include "cli/command.h"

#include <cstdio>

void printError(const QString &message)
{
    std::fprintf(stderr, "vellora-cli: %s\n", qUtf8Printable(message));
}

void printOut(const QString &text)
{
    std::fputs(qUtf8Printable(text), stdout);
}
