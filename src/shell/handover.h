#pragma once

#include <QByteArray>
#include <QStringList>

#include <optional>

// What a second start of the application hands to the running one: the files and links it was
// given, files made absolute against the second start's working folder.
namespace handover {

// At most this many bytes are read from a second start; a longer message is refused.
inline constexpr qsizetype maximumMessageSize = 4 * 1024 * 1024;

// Files given as relative paths become absolute against `workingFolder`; links stay as they are.
QStringList absoluteArguments(const QStringList &arguments, const QString &workingFolder);

QByteArray encode(const QStringList &arguments);
// Nothing when the bytes are not a message of `encode` or are too long.
std::optional<QStringList> decode(const QByteArray &message);

// Whether an argument is a link of the application's scheme rather than a file.
bool isApplicationLink(const QString &argument);

} // namespace handover
