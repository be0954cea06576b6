#pragma once

#include <QString>

#include <memory>

class Document;
class VelloraDocument;
class VelloraGroup;

// Builds the record of a file on disk: its name, kind, size, dates, tags, extracted text and
// salted fingerprint, with its folder (the package entry and the preview beside it) added to the
// archive's in-memory "Files" folder. The record joins no group and nothing is saved or logged.
// nullptr and a message when the file's bytes cannot be read or stored: a file that cannot be
// stored unchanged is not archived. `failure` learns which of the two it was.
enum class ImportFailure { Unreadable, NotStored };
std::shared_ptr<VelloraDocument> velloraForURL(Document &document, const QString &path,
                                               const std::shared_ptr<VelloraGroup> &currentGroup,
                                               QString *errorString = nullptr,
                                               ImportFailure *failure = nullptr);

// The voucher number of the next single import ("RE-" 17 "/24" gives "RE-17/24"); the
// archive's counter moves on by one.
QString takeNextVoucherNumber(Document &document);
