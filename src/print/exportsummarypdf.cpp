#include "print/exportsummarypdf.h"

#include "model/velloradocument.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

// Interim summary: the title and one line per record on a single page, until the laid-out
// summary replaces it.
QByteArray exportSummaryPDF(const QString &title, const QString &description,
                            const VelloraDocumentList &records, bool includeComment, bool includeTags)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setTitle(title);
    QPainter painter(&writer);
    if (!painter.isActive())
        return {};
    int y = 200;
    const int step = painter.fontMetrics().height();
    for (const QString &line : {title, description}) {
        painter.drawText(200, y, line);
        y += step;
    }
    for (const std::shared_ptr<VelloraDocument> &record : records) {
        QString line = record->slipNumber() + u'\t' + record->title();
        if (includeComment)
            line += u'\t' + record->comment();
        if (includeTags)
            line += u'\t' + record->tagsAsString();
        painter.drawText(200, y += step, line);
    }
    painter.end();
    return buffer.data();
}
