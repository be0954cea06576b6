#pragma once

#include "model/modeltypes.h"

#include <QByteArray>
#include <QString>

// The summary of an export: `title` and `description` head it (items 1 and 2), item 3 counts
// `records` and gives the earliest and latest fileDate; one line per record in the given order.
// Returns the PDF bytes.
QByteArray exportSummaryPDF(const QString &title, const QString &description,
                            const VelloraDocumentList &records, bool includeComment, bool includeTags);
