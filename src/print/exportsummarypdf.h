#pragma once

#include "model/modeltypes.h"

#include <QByteArray>
#include <QString>

// The summary PDF of an export: title, description, the number of records with their date range,
// and one line per record in the order given. Empty when it cannot be made.
QByteArray exportSummaryPDF(const QString &title, const QString &description,
                            const VelloraDocumentList &records, bool includeComment, bool includeTags);
