#pragma once

#include <QString>

class Date;
class DateTextFormatter;
class Document;
class VelloraDocument;

// The kinds of action an audit entry records.
enum AuditLogKind : qint64 {
    AuditLogCreated = 0,
    AuditLogDeleted = 1,
};

// Appends one audit entry about `record` to the archive's log: the action kind, the record's
// identifier and a text describing the record as it is now, in the language of the moment.
// Entries are written once and never changed; writing one marks nothing as changed.
void createLogObjectForDocument(Document &document, const VelloraDocument &record, qint64 withLogKind);
// The same with the dates formatted by `dates`: entries made in one go (a batch, a deleted group)
// share one formatter, since making one costs more than formatting a whole entry with it.
void createLogObjectForDocument(Document &document, const VelloraDocument &record, qint64 withLogKind,
                                const DateTextFormatter &dates);

// The text of an entry stamped `timeStamp`. A time stamp before 25 September 2020 (local time)
// cannot be trusted, and the text says so instead of describing the action.
QString auditLogText(const VelloraDocument &record, qint64 logKind, const Date &timeStamp);
QString auditLogText(const VelloraDocument &record, qint64 logKind, const Date &timeStamp,
                     const DateTextFormatter &dates);
