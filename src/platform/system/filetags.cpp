/*
 * Keeps tags in an extended attribute through the xattr calls, which follow symbolic links.
 * Reading splits the UTF-8 value on commas, trims each piece and drops empty ones, so "a, ,b"
 * reads as a and b. Writing replaces commas inside each tag with spaces, joins the tags with
 * commas and sets the attribute in one call.
 */
#include "platform/system/filetags.h"

#include <QFile>

#include <sys/xattr.h>

#include <cerrno>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

constexpr char attributeName[] = "user.xdg.tags";
// Far more than any list of tags; a larger attribute is not ours to trust.
constexpr qsizetype maxAttributeSize = 64 * 1024;

bool fail(QString *errorString, const QString &message)
{
    if (errorString)
        *errorString = message;
    return false;
}

} // namespace

std::optional<QStringList> readFileTags(const QString &path, QString *errorString)
{
    const QByteArray file = QFile::encodeName(path);
    // The buffer is the full cap; a larger value makes getxattr fail with ERANGE, which ends in
    // the error branch.
    QByteArray value(maxAttributeSize, Qt::Uninitialized);
    const ssize_t size = getxattr(file.constData(), attributeName, value.data(), size_t(value.size()));
    if (size < 0) {
        // A missing attribute, or a file system without extended attributes, counts as a file
        // without tags rather than as an error.
        if (errno == ENODATA || errno == ENOTSUP)
            return QStringList();
        fail(errorString, QString::fromLocal8Bit(std::strerror(errno)));
        return std::nullopt;
    }
    value.truncate(size);
    QStringList tags;
    for (const QString &tag : QString::fromUtf8(value).split(u',')) {
        const QString trimmed = tag.trimmed();
        if (!trimmed.isEmpty())
            tags.append(trimmed);
    }
    return tags;
}

bool writeFileTags(const QString &path, const QStringList &tags, QString *errorString)
{
    const QByteArray file = QFile::encodeName(path);
    if (tags.isEmpty()) {
        // Removing an attribute that is not there counts as success, so clearing tags twice is not
        // a failure.
        if (removexattr(file.constData(), attributeName) == 0 || errno == ENODATA)
            return true;
        return fail(errorString, QString::fromLocal8Bit(std::strerror(errno)));
    }
    QStringList cleaned;
    for (const QString &tag : tags)
        cleaned.append(QString(tag).replace(u',', u' '));
    const QByteArray value = cleaned.join(u',').toUtf8();
    if (setxattr(file.constData(), attributeName, value.constData(), size_t(value.size()), 0) == 0)
        return true;
    return fail(errorString, QString::fromLocal8Bit(std::strerror(errno)));
}
