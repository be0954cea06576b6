#pragma once

#include <QByteArray>

class Document;

// The complete audit log as PDF pages on A4: a cover with the period the log covers, the archive's
// title, its creation date and the verdict the controller holds now; from the second page on one
// block per entry, marked with the current state of its record's stored file (an entry whose
// record is gone counts as intact). Each record's file is read and hashed at most once per call,
// however many entries it has.
QByteArray completeLogPDF(const Document &document);

enum class LogExportResult { Saved, Cancelled, WriteFailed };

// The log export: builds the PDF, asks where to save it and writes it there crash-safely. A
// failed write is shown to the user as an alert and leaves any file at that place as it was.
// The window closes the archive information and shows its busy indicator around the call.
LogExportResult exportLogAction(Document &document);
