/*
 * Writes five sample files into a temporary folder: a three-page PDF letter, a drawn JPEG photo, a
 * text note, a file holding a few header bytes and zeros, and a damaged PDF. Each file is then
 * shown in a free-standing PreviewPanel. For each one, waitUntil runs the event loop until the
 * panel signals that the preview is shown and, on the PDF page, until the PDF view has rendered
 * pages. Only then is the picture taken. The folder and its files are removed when the scene
 * returns.
 */
#include "app/archivewindow/archivewindow.h"
#include "app/preview/previewpanel.h"
#include "scenes.h"
#include "shooter.h"

#include "app/preview/pdfpageview.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Draws three A4 pages at 150 dots per inch, so coordinates are device pixels. The 24 lines per
// page start at 330 and step by 40, so the last one sits at 1250, well within a page height of
// about 1754 pixels.
bool writeLetter(const QString &path)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(150);
    QPainter painter(&writer);
    QFont font(u"Liberation Sans"_s);
    font.setPointSize(11);
    for (int page = 0; page < 3; ++page) {
        if (page > 0)
            writer.newPage();
        painter.setBrush(QColor(40, 90, 160));
        painter.setPen(Qt::NoPen);
        painter.drawRect(QRect(90, 90, 180, 60));
        painter.setPen(Qt::black);
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(QPoint(90, 260), u"Rechnung 2026-0417 \u2014 Seite %1"_s.arg(page + 1));
        font.setBold(false);
        painter.setFont(font);
        for (int line = 0; line < 24; ++line)
            painter.drawText(QPoint(90, 330 + line * 40),
                             u"Position %1: Beratungsleistung, 2 Stunden \u00e0 85,00 EUR = 170,00 EUR"_s.arg(
                                 page * 24 + line + 1));
    }
    // Ending the painter finishes the PDF, and its result tells whether the write succeeded.
    return painter.end();
}

bool writePhoto(const QString &path)
{
    // A 960 by 640 picture: a vertical gradient, a disc and two triangles, saved as JPEG at
    // quality 90.
    QImage image(960, 640, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 640);
    sky.setColorAt(0, QColor(90, 150, 220));
    sky.setColorAt(1, QColor(240, 200, 150));
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor(250, 230, 120));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPoint(700, 200), 80, 80);
    painter.setBrush(QColor(60, 110, 70));
    painter.drawPolygon(QPolygon({QPoint(0, 640), QPoint(300, 330), QPoint(560, 640)}));
    painter.drawPolygon(QPolygon({QPoint(380, 640), QPoint(720, 380), QPoint(960, 640)}));
    painter.end();
    return image.save(path, "JPEG", 90);
}

// Runs the event loop until `done` holds, for at most five seconds.
template <typename Condition> bool waitUntil(Condition done)
{
    // WaitForMoreEvents blocks for up to 50 ms per pass when nothing is queued, so the loop does
    // not spin while the deadline runs.
    const QDeadlineTimer deadline(5000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    // Checks the condition once more, so a condition that becomes true in the last pass still
    // counts as met.
    return done();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Succeeds only if the file opens and every byte is written. A short write counts as a
    // failure.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

void shootPreview(Shooter &shooter, ArchiveWindow &window, Document &)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"Rechnung-0417.pdf"_s);
    const QString photo = dir.filePath(u"Beleg-Foto.jpg"_s);
    const QString text = dir.filePath(u"Notiz.txt"_s);
    const QString other = dir.filePath(u"Ablage.zip"_s);
    const QString broken = dir.filePath(u"Beschaedigt.pdf"_s);
    // If any file cannot be written, the scene takes no pictures and does not mark the run as
    // failed.
    if (!writeLetter(pdf) || !writePhoto(photo) ||
        !writeFile(text, "Telefonat mit der Steuerberaterin am 12.03.:\n\n- Belege bis Ende M\xc3\xa4rz "
                         "einreichen\n- Fahrtenbuch nachtragen\n- R\xc3\xbc"
                         "ckfrage zur Umsatzsteuer kl\xc3\xa4ren\n") ||
        !writeFile(other, QByteArray("PK\x03\x04").append(2048, '\0')) ||
        !writeFile(broken, "%PDF-1.4\nbroken"))
        return;

    PreviewPanel panel(nullptr, &window);
    panel.resize(520, 640);
    panel.show();
    for (const auto &[path, name] : {std::pair{pdf, u"preview-pdf"_s}, std::pair{photo, u"preview-image"_s},
                                     std::pair{text, u"preview-text"_s}, std::pair{other, u"preview-other"_s},
                                     std::pair{broken, u"preview-broken-pdf"_s}}) {
        bool shown = false;
        // Each item gets its own flag and connection. The connection is dropped after the wait,
        // because the lambda refers to a variable that ends with the iteration.
        const QMetaObject::Connection connection =
            QObject::connect(&panel, &PreviewPanel::previewShown, [&shown] { shown = true; });
        panel.showPreviewItem({PreviewItem::State::Ready, path, QFileInfo(path).fileName(), {}});
        // Waits up to five seconds. Pages other than the PDF page are ready once previewShown has
        // fired, while the PDF page also needs at least one rendered page.
        const bool ready = waitUntil([&] {
            return shown &&
                   (panel.page() != PreviewPanel::Page::Pdf || !panel.pdfView()->renderedPages().isEmpty());
        });
        QObject::disconnect(connection);
        // A preview that does not become ready in time is skipped without a picture, and the run
        // is not marked as failed.
        if (ready)
            shooter.shoot(&panel, name);
    }
    panel.hide();
}
