// Importing a folder of text-bearing PDFs against the tools that do the same work one by one:
// pdftoppm for the preview, pdftotext for the text, md5sum for the fingerprint and cp for the
// stored copy, run over the same files in the same run.
//
//   bench_import [FILES]   (300 unless given)
#include "manage/recordbuilder.h"
#include "model/velloracontainer.h"
#include "model/velloragroup.h"
#include "package/document.h"

#include "benchsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// A PDF of one to five pages of invoice-like text.
bool writeSamplePdf(const QString &path, int index)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(72);
    QPainter painter(&writer);
    if (!painter.isActive())
        return false;
    painter.setFont(QFont(u"DejaVu Sans"_s, 10));
    const int pages = 1 + index % 5;
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            writer.newPage();
        painter.drawText(72, 72, u"Rechnung %1 — Seite %2 von %3"_s.arg(index).arg(page + 1).arg(pages));
        for (int line = 0; line < 40; ++line)
            painter.drawText(
                72, 100 + line * 16,
                u"Position %1: Leistung %2, Menge %3, Einzelpreis %4,50 EUR, Summe %5 EUR"_s.arg(line)
                    .arg(index * 7 + line)
                    .arg(line % 9 + 1)
                    .arg(line * 3)
                    .arg(line * 11));
    }
    return painter.end();
}

} // namespace

int main(int argc, char *argv[])
{
    // Previews and icons need a GUI application; a machine without a display has none to show.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int count = app.arguments().size() > 1 ? app.arguments().at(1).toInt() : 300;
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(u"in"_s));
    QDir().mkpath(dir.filePath(u"out"_s));
    QStringList files;
    for (int i = 0; i < count; ++i) {
        files.append(dir.filePath(u"in/beleg-%1.pdf"_s.arg(i, 4, 10, QChar(u'0'))));
        if (!writeSamplePdf(files.last(), i)) {
            std::fprintf(stderr, "could not write %s\n", qUtf8Printable(files.last()));
            return 1;
        }
    }

    // Ours: every file through the record builder into an archive, then one save.
    Document document;
    document.windowControllerDidLoadNib(nullptr);
    const auto group = VelloraGroup::create();
    document.container()->setGroups({group});
    QElapsedTimer timer;
    timer.start();
    VelloraDocumentList records;
    for (const QString &file : std::as_const(files)) {
        QString error;
        const auto record = velloraForURL(document, file, group, &error);
        if (!record) {
            std::fprintf(stderr, "import failed: %s\n", qUtf8Printable(error));
            return 1;
        }
        records.append(record);
    }
    group->setDocuments(records);
    QString error;
    if (!document.saveToURL(dir.filePath(u"Bench.vlrdoc"_s), &error)) {
        std::fprintf(stderr, "save failed: %s\n", qUtf8Printable(error));
        return 1;
    }
    const double ours = double(timer.nsecsElapsed()) / 1e9;

    // The reference: the four tools over the same files.
    timer.restart();
    for (int i = 0; i < files.size(); ++i) {
        const QString out = dir.filePath(u"out/%1"_s.arg(i));
        if (!runTool(u"pdftoppm"_s, {u"-png"_s, u"-singlefile"_s, u"-scale-to"_s, u"256"_s, files[i], out}) ||
            !runTool(u"pdftotext"_s, {files[i], out + u".txt"_s}) || !runTool(u"md5sum"_s, {files[i]}) ||
            !runTool(u"cp"_s, {files[i], out + u".pdf"_s})) {
            std::fprintf(stderr, "reference tools failed on %s\n", qUtf8Printable(files[i]));
            return 1;
        }
    }
    const double reference = double(timer.nsecsElapsed()) / 1e9;

    std::printf("import of %d PDFs (1-5 pages): ours %.3f s, pdftoppm + pdftotext + md5sum + cp %.3f s\n",
                count, ours, reference);
    std::printf("import: ratio %.3f (target <= 1.3)\n", ours / reference);
    return 0;
}
