#pragma once

#include <QCommandLineParser>
#include <QStringList>

#include <optional>

// Parses one command's options; on a usage error or --help it has already printed what to say.
class CommandParser
{
public:
    CommandParser(const QString &description, const QString &arguments, const QString &argumentsHelp);

    QCommandLineParser &parser() { return m_parser; }

    // The positional arguments when there are at least `minimum` and at most `maximum` (-1: no
    // limit) of them; nullopt after printing why not. After --help, an empty list.
    std::optional<QStringList> parse(const QStringList &arguments, qsizetype minimum, qsizetype maximum);
    std::optional<QStringList> parse(const QStringList &arguments, qsizetype count)
    {
        return parse(arguments, count, count);
    }

    bool helpShown() const;

private:
    QCommandLineParser m_parser;
};
