/*
 * Wraps a QCommandLineParser so that each command declares its description, positional synopsis
 * and help option once, then calls parse for checked positional arguments. Errors and help are
 * printed here, so callers only map the result: nullopt to a usage error, and a list with help
 * shown to success.
 */
#include "cli/commandparser.h"

#include "cli/command.h"

using namespace Qt::StringLiterals;

CommandParser::CommandParser(const QString &description, const QString &arguments,
                             const QString &argumentsHelp)
{
    m_parser.setApplicationDescription(description);
    m_parser.addHelpOption();
    m_parser.addPositionalArgument(arguments, argumentsHelp);
}

std::optional<QStringList> CommandParser::parse(const QStringList &arguments, qsizetype minimum,
                                                qsizetype maximum)
{
    // A parse failure, such as an unknown option or an option missing its value, prints the
    // parser's own message.
    if (!m_parser.parse(arguments)) {
        printError(m_parser.errorText());
        return std::nullopt;
    }
    // Help is checked before the count, so --help works without the required arguments.
    if (helpShown()) {
        printOut(m_parser.helpText());
        return QStringList();
    }
    const QStringList positional = m_parser.positionalArguments();
    // A negative maximum drops the upper bound, so parse(args, 2, -1) accepts two or more.
    if (positional.size() < minimum || (maximum >= 0 && positional.size() > maximum)) {
        printError(minimum == maximum ? u"Expected %1 argument(s); see --help."_s.arg(minimum)
                                      : u"Expected at least %1 arguments; see --help."_s.arg(minimum));
        return std::nullopt;
    }
    return positional;
}

bool CommandParser::helpShown() const
{
    return m_parser.isSet(u"help"_s);
}
