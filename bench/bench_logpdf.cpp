// The complete audit-log PDF of an archive with 10,000 entries and of one with 20,000: the time of
// building it (every record's file checked, laid out, rendered), pages per second, whether the cost
// grows linearly, and the peak memory. Beside it, groff typesetting the same entry texts into
// paginated PostScript in the same run.
//
//   bench_logpdf [FOLDER]        builds both archives (in FOLDER, kept, when given), measures and
//                                prints the figures
//   bench_logpdf --run PACKAGE   (used by the first form) makes one log PDF and reports; the PDF is
//                                written beside the package, so that the pages of two builds can
//                                be compared
#include "integrity/auditlog.h"
#include "integrity/logexport.h"
#include "model/packageentry.h"
#include "model/velloracontainer.h"
#include "model/velloradocument.h"
#include "model/velloragroup.h"
#include "model/velloralogobject.h"
#include "package/document.h"
#include "package/packageformat.h"
#include "values/md5.h"

#include "benchsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <poppler-qt6.h>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Each record has two entries (archived, then edited), so half as many records as entries.
constexpr int entriesPerRecord = 2;

bool makeArchive(const QString &package, int entries)
{
    Document document;
    document.windowControllerDidLoadNib(nullptr);
    document.container()->setContainerTitle(u"Belege %1"_s.arg(entries));
    auto group = VelloraGroup::create();
    group->setParent(document.container().get());
    document.container()->setGroups({group});
    document.checkForFilesWrapper();
    VelloraDocumentList records;
    for (int i = 0; i < entries / entriesPerRecord; ++i) {
        const QString name = u"Rechnung_%1"_s.arg(i);
        const QByteArray bytes =
            u"Rechnung Nr. %1 Kfz-Werkstatt Müller GmbH Ölwechsel "_s.arg(i).toUtf8().repeated(200);
        auto record = VelloraDocument::create();
        record->setName(name);
        record->setTitle(u"Werkstatt Rechnung %1"_s.arg(i));
        record->setFileKind(u"PDF document"_s);
        record->setFileSize(qint64(bytes.size()));
        record->setPath(u"Files/%1/%2"_s.arg(record->uniqueID(), name));
        record->setString(saltedMd5String(bytes, document.sealSalt()));
        record->setParent(group.get());
        auto folder = vellora::FileWrapper::directory();
        (void)folder->addChild(name,
                               vellora::FileWrapper::regularFile(encodePackageEntry({bytes, "png", {}})));
        (void)folder->addChild(name + u".png"_s, vellora::FileWrapper::regularFile("png"));
        (void)document.filesFileWrapper()->addChild(record->uniqueID(), folder);
        records.append(record);
    }
    group->setDocuments(records);
    for (const std::shared_ptr<VelloraDocument> &record : records) {
        for (int k = 0; k < entriesPerRecord; ++k)
            createLogObjectForDocument(document, *record, AuditLogCreated);
    }
    QString error;
    if (!document.saveToURL(package, &error)) {
        std::fprintf(stderr, "save failed: %s\n", qUtf8Printable(error));
        return false;
    }
    return true;
}

// Opens the archive, makes its log PDF and reports the time, the pages and the peak memory of the
// whole process (opening included). Also writes the entry texts as groff input beside it.
int runOnce(const QString &package)
{
    Document document;
    document.setReadOnly(true);
    DocumentError error;
    if (!document.readFromURL(package, QString(packageformat::typeName), &error)) {
        std::fprintf(stderr, "open failed: %s\n", qUtf8Printable(error.failureReason));
        return 1;
    }
    document.windowControllerDidLoadNib(nullptr);

    QElapsedTimer timer;
    timer.start();
    const QByteArray pdf = completeLogPDF(document);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const long peakKiB = long(residentKiB("VmHWM"));
    if (peakKiB <= 0)
        return 1;
    const auto read = Poppler::Document::loadFromData(pdf);
    const int pages = read ? read->numPages() : 0;
    if (pages == 0)
        return 1;

    QFile output(package + u".pdf"_s);
    QFile roff(package + u".roff"_s);
    if (!output.open(QIODevice::WriteOnly) || output.write(pdf) != pdf.size() ||
        !roff.open(QIODevice::WriteOnly))
        return 1;
    QByteArray text = ".nf\n.ps 8\n";
    for (const std::shared_ptr<VelloraLogObject> &entry : document.container()->logEntries())
        text += "\\[u2713]\tFile intact\n" + entry->logText().toUtf8() + '\n';
    roff.write(text);
    std::printf("time %.6f\npages %d\npeak %ld\n", seconds, pages, peakKiB);
    return 0;
}

struct Figures
{
    double seconds = 0;
    int pages = 0;
    long peakKiB = 0;
    double groffSeconds = 0;
};

bool measure(const QString &package, Figures &figures)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {u"--run"_s, package});
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return false;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        if (line.startsWith("time "))
            figures.seconds = line.mid(5).toDouble();
        else if (line.startsWith("pages "))
            figures.pages = line.mid(6).toInt();
        else if (line.startsWith("peak "))
            figures.peakKiB = line.mid(5).toLong();
    }

    QProcess groff;
    groff.setStandardOutputFile(package + u".ps"_s);
    QElapsedTimer timer;
    timer.start();
    groff.start(u"groff"_s, {u"-Tps"_s, u"-Kutf8"_s, package + u".roff"_s});
    if (!groff.waitForFinished(-1) || groff.exitCode() != 0)
        return false;
    figures.groffSeconds = double(timer.nsecsElapsed()) / 1e9;
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 3 && arguments.at(1) == u"--run")
        return runOnce(arguments.at(2));

    // Making the archives syncs every record folder, which takes minutes on a disk; a memory file
    // system makes that free. The measured runs read the archives from memory either way, as the
    // files just written are in the page cache.
    const QFileInfo memoryFolder(u"/dev/shm"_s);
    QTemporaryDir dir(
        (memoryFolder.isDir() && memoryFolder.isWritable() ? memoryFolder.filePath() : QDir::tempPath()) +
        u"/bench_logpdf-XXXXXX"_s);
    const QDir folder(arguments.size() == 2 ? arguments.at(1) : dir.path());
    if (!folder.mkpath(u"."_s))
        return 1;
    Figures small;
    Figures large;
    const QString smallPackage = folder.filePath(u"Log10k.vlrdoc"_s);
    const QString largePackage = folder.filePath(u"Log20k.vlrdoc"_s);
    if (!makeArchive(smallPackage, 10000) || !makeArchive(largePackage, 20000) ||
        !measure(smallPackage, small) || !measure(largePackage, large)) {
        std::fprintf(stderr, "benchmark run failed\n");
        return 1;
    }

    for (const auto &[entries, figures] : {std::pair{10000, small}, std::pair{20000, large}}) {
        std::printf("log PDF of %d entries (%d records): ours %.3f s, %d pages, %.0f pages/s; "
                    "groff -Tps on the same texts %.3f s; ratio %.2f\n",
                    entries, entries / entriesPerRecord, figures.seconds, figures.pages,
                    figures.pages / figures.seconds, figures.groffSeconds,
                    figures.seconds / figures.groffSeconds);
    }
    std::printf("log-pdf: time ratio 20k/10k %.2f (target <= 2.2)\n", large.seconds / small.seconds);
    // Against groff, the worse of the two runs counts.
    std::printf("log-pdf-groff: ratio %.2f (target <= 5.0)\n",
                std::max(small.seconds / small.groffSeconds, large.seconds / large.groffSeconds));
    std::printf("log-pdf: peak memory of the 20k run (open + PDF, VmHWM) %.1f MiB (target <= 400 MiB)\n",
                double(large.peakKiB) / 1024.0);
    return 0;
}
