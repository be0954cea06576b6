/*
 * Builds the text of an audit log entry for a record, and creates a log object carrying that text
 * and the record's identifier, appended to the document's container. Overloads without a formatter
 * use Document::shortDateFormatter. Entries stamped before the cut-over day get a warning text
 * with only the identifier, name and title. Every other entry lists the time, action, dates, file
 * kind and size.
 */
#include "integrity/auditlog.h"

#include "localize/localizedstring.h"
#include "model/velloracontainer.h"
#include "model/velloradocument.h"
#include "model/velloralogobject.h"
#include "package/document.h"
#include "values/date.h"
#include "values/objectdescription.h"

#include <QDateTime>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

// Entries stamped before this day come from a clock that was set back: the start of
// 25 September 2020 in the user's time zone.
Date cutOverDay()
{
    const QDateTime start(QDate(2020, 9, 25), QTime(0, 0), QTimeZone::systemTimeZone());
    return *Date::fromDateTime(start);
}

QString shortDate(const DateTextFormatter &formatter, const std::optional<Date> &date)
{
    // A missing date appears as "(null)".
    return date ? formatter.format(*date) : u"(null)"_s;
}

QString line(const QString &labelKey, const QString &value)
{
    return u"\t%1: %2\n"_s.arg(localizedString(labelKey), value);
}

} // namespace

QString auditLogText(const VelloraDocument &record, qint64 logKind, const Date &timeStamp)
{
    return auditLogText(record, logKind, timeStamp, Document::shortDateFormatter());
}

QString auditLogText(const VelloraDocument &record, qint64 logKind, const Date &timeStamp,
                     const DateTextFormatter &formatter)
{
    const QString identifier = objectDescription(record.value(u"uniqueID"));
    const QString name = objectDescription(record.value(u"name"));
    const QString title = objectDescription(record.value(u"title"));

    // An entry stamped before the cut-over day omits the action, the three record dates, the kind
    // and the size.
    if (dateIsEarlierThan(timeStamp, cutOverDay())) {
        return u"\tID: %1\n"_s.arg(identifier) +
               u"\nFILE ITSELF MAY BE VALID.\nDATE STAMP TAMPERED WITH.\nCOMPLIANCE WITH GoBD AND OTHER "
               u"LEGAL "
               "REQUIREMENTS NOT GUARANTEED.\n\n"_s +
               line(u"LOG_ORIGINAL_NAME"_s, name) + line(u"LOG_CURRENT_TITLE"_s, title);
    }

    // Every log kind other than AuditLogDeleted is described as created.
    const QString action =
        localizedString(logKind == AuditLogDeleted ? u"LOG_ACTION_DELETED"_s : u"LOG_ACTION_CREATED"_s);
    return u"\t%1: %2 (%3)\n"_s.arg(localizedString(u"LOG_TIME"_s), formatter.format(timeStamp), action) +
           u"\tID: %1\n"_s.arg(identifier) +
           line(u"LOG_CREATED"_s, shortDate(formatter, record.creationDate())) +
           line(u"LOG_MODIFIED"_s, shortDate(formatter, record.modificationDate())) +
           line(u"LOG_ADDED"_s, shortDate(formatter, record.dateAdded())) +
           line(u"LOG_ORIGINAL_NAME"_s, name) + line(u"LOG_CURRENT_TITLE"_s, title) +
           line(u"LOG_FILE_KIND"_s, objectDescription(record.value(u"fileKind"))) +
           u"\t%1: %2 bytes\n"_s.arg(localizedString(u"LOG_FILE_SIZE"_s),
                                     objectDescription(record.fileSize()));
}

void createLogObjectForDocument(Document &document, const VelloraDocument &record, qint64 withLogKind)
{
    createLogObjectForDocument(document, record, withLogKind, Document::shortDateFormatter());
}

void createLogObjectForDocument(Document &document, const VelloraDocument &record, qint64 withLogKind,
                                const DateTextFormatter &dates)
{
    const std::shared_ptr<VelloraContainer> container = document.container();
    // Without a container nothing is logged, and the caller is not told.
    if (!container)
        return;
    const std::shared_ptr<VelloraLogObject> entry = VelloraLogObject::create();
    entry->setLogKind(withLogKind);
    entry->setFieldValue(VelloraLogObject::ObjectUniqueID, record.value(u"uniqueID"));
    // The text is stamped with the log object's own creation date, so the printed time and the
    // object's date agree.
    entry->setLogText(
        auditLogText(record, withLogKind, entry->databaseObjectCreationDate().value<Date>(), dates));
    container->appendLog(entry);
}
