#pragma once

#include "model/modeltypes.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

class Document;
struct SealMismatch;

// One line per opening that found the seal broken, whatever verdict the controller holds: the
// evidence of a change outside the program outlives the saves that sealed the archive anew.
QStringList sealMismatchLines(const QList<SealMismatch> &mismatches);

// What the log PDF shows, taken from the archive on the main thread so that the PDF can be built
// on another one. The records stay alive with it; their stored files are read while the PDF is
// built, which the window allows only while its archive commands are off.
struct LogSnapshot
{
    struct Entry
    {
        QString recordID;
        QString text;
    };
    QString archiveTitle;
    QString period;
    // The creation date, the verdict and any broken seal found at an opening.
    QString archiveFacts;
    QList<Entry> entries;
    VelloraDocumentList records;
};
LogSnapshot takeLogSnapshot(const Document &document);

// Called with the share of the work done, from 0.0 to 1.0, on the thread that builds the PDF.
using LogPDFProgress = std::function<void(double done)>;
// The shares of the work reached after checking the entries and after laying out the pages.
constexpr double logPDFEntriesShare = 0.4;
constexpr double logPDFLayoutShare = 0.5;

// The complete audit log as PDF pages on A4: a cover with the period the log covers, the archive's
// title, its creation date and the verdict the controller holds now; from the second page on one
// block per entry, marked with the current state of its record's stored file (an entry whose
// record is gone counts as intact). Each record's file is read and hashed at most once per call,
// however many entries it has.
QByteArray completeLogPDF(const Document &document);
// The same from a snapshot, on any thread. Once `cancelled` turns true it stops at the next entry
// or after the rendering and gives empty bytes.
QByteArray completeLogPDF(const LogSnapshot &snapshot, const LogPDFProgress &progress = {},
                          const std::atomic<bool> *cancelled = nullptr);

enum class LogExportResult { Saved, Cancelled, WriteFailed };

// The log export: builds the PDF, asks where to save it and writes it there crash-safely. A
// failed write is shown to the user as an alert and leaves any file at that place as it was.
// The window closes the archive information and shows its busy indicator around the call.
LogExportResult exportLogAction(Document &document);
// The second half of the export, for a PDF built beforehand: the save panel and the write.
LogExportResult saveLogPDF(Document &document, const QByteArray &pdf);
