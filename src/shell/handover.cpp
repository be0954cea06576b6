/*
 * Packs a second start's arguments into a compact JSON object holding one string array, and reads
 * that object back on the running side. Before packing, absoluteArguments resolves file arguments
 * against the second start's working folder, so the paths still hold in the other process. decode
 * rejects any message that is too long or not of exactly that shape.
 */
#include "shell/handover.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace handover {

namespace {

constexpr auto argumentsKey = "arguments"_L1;

} // namespace

bool isApplicationLink(const QString &argument)
{
    // The comparison is case-insensitive, so an upper-case scheme prefix counts as a link too.
    return argument.startsWith(u"vellora:"_s, Qt::CaseInsensitive);
}

QStringList absoluteArguments(const QStringList &arguments, const QString &workingFolder)
{
    QStringList absolute;
    absolute.reserve(arguments.size());
    const QDir folder(workingFolder);
    for (const QString &argument : arguments) {
        if (isApplicationLink(argument))
            absolute.append(argument);
        else if (argument.startsWith(u"file:"_s, Qt::CaseInsensitive))
            absolute.append(QUrl(argument).toLocalFile());
        else
            absolute.append(QDir::cleanPath(folder.absoluteFilePath(argument)));
    }
    return absolute;
}

QByteArray encode(const QStringList &arguments)
{
    return QJsonDocument(QJsonObject{{argumentsKey, QJsonArray::fromStringList(arguments)}})
        .toJson(QJsonDocument::Compact);
}

std::optional<QStringList> decode(const QByteArray &message)
{
    // The size is checked before parsing, so an oversized message is never parsed.
    if (message.size() > maximumMessageSize)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(message);
    if (!document.isObject())
        return std::nullopt;
    const QJsonValue value = document.object().value(argumentsKey);
    if (!value.isArray())
        return std::nullopt;
    QStringList arguments;
    for (const QJsonValue &entry : value.toArray()) {
        // One non-string entry rejects the whole message instead of dropping just that entry.
        if (!entry.isString())
            return std::nullopt;
        arguments.append(entry.toString());
    }
    return arguments;
}

} // namespace handover
