/*
 * Loads the bookmark list as a DOM and finds or creates the bookmark whose href is the file's URL.
 * It then refreshes the bookmark's timestamps, its MIME type and this application's entry, and
 * writes the whole list back durably. An existing list that is too large, unreadable, not XML or
 * not rooted in xbel makes the call return false before anything is written. A missing list starts
 * a new document.
 */
#include "platform/system/recentlyused.h"

#include "platform/system/durablewrite.h"

#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

constexpr auto bookmarkNamespace = "http://www.freedesktop.org/standards/desktop-bookmarks"_L1;
constexpr auto mimeNamespace = "http://www.freedesktop.org/standards/shared-mime-info"_L1;
// Lists larger than this are someone else's business; they are not rewritten.
constexpr qint64 maximumListSize = 16 * 1024 * 1024;

QString defaultListPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/recently-used.xbel"_s;
}

QDomElement childNamed(const QDomElement &parent, const QString &name)
{
    return parent.firstChildElement(name);
}

// The first child element named `name` whose attribute `attribute` is `value`.
QDomElement childWithAttribute(const QDomElement &parent, const QString &name, const QString &attribute,
                               const QString &value)
{
    for (QDomElement entry = parent.firstChildElement(name); !entry.isNull();
         entry = entry.nextSiblingElement(name)) {
        if (entry.attribute(attribute) == value)
            return entry;
    }
    return {};
}

QDomElement ensureChild(QDomDocument &document, QDomElement parent, const QString &name)
{
    QDomElement child = childNamed(parent, name);
    if (child.isNull()) {
        child = document.createElement(name);
        parent.appendChild(child);
    }
    return child;
}

} // namespace

bool addToRecentlyUsed(const QString &path, const QString &applicationName, const QString &exec,
                       const QString &listPath)
{
    const QString list = listPath.isEmpty() ? defaultListPath() : listPath;
    QDomDocument document;
    QFile file(list);
    if (file.exists()) {
        if (file.size() > maximumListSize || !file.open(QIODevice::ReadOnly) || !document.setContent(&file))
            return false;
        file.close();
    }
    QDomElement root = document.documentElement();
    // An empty document gets an XML declaration and an xbel root declaring the bookmark and mime
    // prefixes used in the element names below.
    if (root.isNull()) {
        document.appendChild(
            document.createProcessingInstruction(u"xml"_s, u"version=\"1.0\" encoding=\"UTF-8\""_s));
        root = document.createElement(u"xbel"_s);
        root.setAttribute(u"version"_s, u"1.0"_s);
        root.setAttribute(u"xmlns:bookmark"_s, bookmarkNamespace);
        root.setAttribute(u"xmlns:mime"_s, mimeNamespace);
        document.appendChild(root);
    } else if (root.tagName() != "xbel"_L1) {
        return false;
    }

    // The href is the percent-encoded URL of the absolute path, so the same file matches the same
    // bookmark; a relative path is resolved against the current folder.
    const QString href =
        QString::fromUtf8(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded());
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    QDomElement bookmark = childWithAttribute(root, u"bookmark"_s, u"href"_s, href);
    // "added" is set only on a new bookmark; "modified" and "visited" are refreshed on every call
    // with the same UTC timestamp.
    if (bookmark.isNull()) {
        bookmark = document.createElement(u"bookmark"_s);
        bookmark.setAttribute(u"href"_s, href);
        bookmark.setAttribute(u"added"_s, now);
        root.appendChild(bookmark);
    }
    bookmark.setAttribute(u"modified"_s, now);
    bookmark.setAttribute(u"visited"_s, now);

    // ensureChild reuses the first existing info, metadata, mime-type and applications elements,
    // so repeated calls update them instead of adding copies.
    QDomElement metadata = ensureChild(document, ensureChild(document, bookmark, u"info"_s), u"metadata"_s);
    metadata.setAttribute(u"owner"_s, u"http://freedesktop.org"_s);
    QDomElement mime = ensureChild(document, metadata, u"mime:mime-type"_s);
    mime.setAttribute(u"type"_s, QMimeDatabase().mimeTypeForFile(path).name());
    QDomElement applications = ensureChild(document, metadata, u"bookmark:applications"_s);
    QDomElement application =
        childWithAttribute(applications, u"bookmark:application"_s, u"name"_s, applicationName);
    if (application.isNull()) {
        application = document.createElement(u"bookmark:application"_s);
        application.setAttribute(u"name"_s, applicationName);
        applications.appendChild(application);
    }
    // exec is written in single quotes; count reads as 0 when absent and rises by one per call, so
    // a third call writes 3.
    application.setAttribute(u"exec"_s, u"'%1'"_s.arg(exec));
    application.setAttribute(u"modified"_s, now);
    application.setAttribute(u"count"_s, application.attribute(u"count"_s, u"0"_s).toInt() + 1);

    // The list's folder is created first; if it is still missing, the durable write fails and the
    // call answers false.
    QDir().mkpath(QFileInfo(list).absolutePath());
    return writeFileDurably(list, document.toByteArray(2));
}
