#pragma once

#include <QString>
#include <QStringList>

// Why an archive could not be opened, in the three texts the user is shown.
struct DocumentError
{
    static constexpr QLatin1StringView domain{"NSDorvanDomain"};
    static constexpr int code = -57;

    QString description;
    QString failureReason;
    QString recoverySuggestion;
    // The user was asked at opening and chose not to open it: there is nothing more to tell.
    bool declinedByUser = false;
};

// The error in one line: description, reason and suggestion.
inline QString describe(const DocumentError &error)
{
    QStringList parts{error.description, error.failureReason, error.recoverySuggestion};
    parts.removeAll(QString());
    return parts.join(u' ');
}
