#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// vellora-cli run as a user runs it: its exit status (-1 when it crashed or hung) and what it
// printed.
struct CliRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

// This environment with `options` added to the sanitizer's: a run under a tracer cannot look for
// leaks ("detect_leaks=0"), and a preloaded library comes before the sanitizer's runtime
// ("verify_asan_link_order=0").
inline QProcessEnvironment withSanitizerOptions(QProcessEnvironment environment, const QString &options)
{
    const QString current = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       current.isEmpty() ? options : current + u':' + options);
    return environment;
}

inline CliRun cli(const QStringList &arguments,
                  const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(VELLORA_CLI), arguments);
    CliRun run;
    if (!process.waitForFinished(60000))
        return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}
