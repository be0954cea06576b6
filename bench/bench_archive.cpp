// Saving and opening the database of a large archive against Python's plistlib on the same
// bytes, and the peak memory of opening it.
//
//   bench_archive [RECORDS]        builds, measures and prints the ratio lines
//   bench_archive --open PACKAGE   (used by the first form) opens one archive and reports
#include "model/velloracontainer.h"
#include "model/velloradocument.h"
#include "model/velloragroup.h"
#include "model/velloralogobject.h"
#include "package/databasefile.h"
#include "package/document.h"
#include "package/packageformat.h"

#include "benchsupport.h"
#include "largearchive.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

#include <malloc.h>

using namespace Qt::StringLiterals;

namespace {

// Opens the package and reports the time of read + unarchive + parent links and the peak memory.
int openAndReport(const QString &package)
{
    QElapsedTimer timer;
    timer.start();
    Document document;
    DocumentError error;
    if (!document.readFromURL(package, QString(packageformat::typeName), &error)) {
        std::fprintf(stderr, "open failed: %s\n", qUtf8Printable(error.failureReason));
        return 1;
    }
    document.setParents();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    // What the archive itself holds, without the heap's freed but unreturned pages.
    malloc_trim(0);
    std::printf("open %.6f\npeak %lld\nheld %lld\nrecords %lld\n", seconds, residentKiB("VmHWM"),
                residentKiB("VmRSS"), qlonglong(document.allDocuments().size()));
    return 0;
}

struct Reference
{
    double load = 0;
    double dump = 0;
};

// plistlib's best times for loading a binary property list and dumping what it loaded.
bool plistlib(const QString &file, Reference &reference)
{
    QProcess python;
    python.start(u"python3"_s, {QStringLiteral(VELLORA_PLISTLIB_REFERENCE), file, u"2"_s});
    if (!python.waitForFinished(-1) || python.exitCode() != 0)
        return false;
    for (const QByteArray &line : python.readAllStandardOutput().split('\n')) {
        if (line.startsWith("load "))
            reference.load += line.mid(5).toDouble();
        else if (line.startsWith("dump "))
            reference.dump += line.mid(5).toDouble();
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 3 && arguments.at(1) == u"--open")
        return openAndReport(arguments.at(2));
    const int records = arguments.size() > 1 ? arguments.at(1).toInt() : 100000;

    QTemporaryDir dir;
    const QString package = dir.filePath(u"Bench.vlrdoc"_s);
    double saveSeconds = 0;
    {
        Document document;
        document.createInitialData();
        document.setParents();
        fillLargeArchive(document, records);
        // Best of three: the database file is built whole in memory, as every save does.
        QByteArray bytes;
        saveSeconds = 1e9;
        for (int round = 0; round < 3; ++round) {
            QElapsedTimer timer;
            timer.start();
            QString error;
            const vellora::FileWrapper::Pointer tree = document.fileWrapperOfType({}, &error);
            saveSeconds = std::min(saveSeconds, double(timer.nsecsElapsed()) / 1e9);
            if (!tree) {
                std::fprintf(stderr, "save failed: %s\n", qUtf8Printable(error));
                return 1;
            }
        }
        QString error;
        if (!document.saveToURL(package, &error)) {
            std::fprintf(stderr, "save failed: %s\n", qUtf8Printable(error));
            return 1;
        }
    }

    // The reference reads and writes both property lists of the database: the file itself and
    // the sealed container archive stored inside it.
    QFile database(package + u"/Vellora.vlrdb"_s);
    if (!database.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray databaseBytes = database.readAll();
    const std::optional<DatabaseFile> decoded = decodeDatabaseFile(databaseBytes, nullptr);
    QFile contents(dir.filePath(u"companyData.plist"_s));
    if (!decoded || !contents.open(QIODevice::WriteOnly) || contents.write(decoded->companyData) < 0)
        return 1;
    contents.close();
    Reference reference;
    if (!plistlib(database.fileName(), reference) || !plistlib(contents.fileName(), reference)) {
        std::fprintf(stderr, "python3 plistlib reference failed\n");
        return 1;
    }

    double openSeconds = 1e9;
    qint64 peakKiB = 0;
    qint64 heldKiB = 0;
    for (int round = 0; round < 3; ++round) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {u"--open"_s, package});
        if (!child.waitForFinished(-1) || child.exitCode() != 0)
            return 1;
        for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
            if (line.startsWith("open "))
                openSeconds = std::min(openSeconds, line.mid(5).toDouble());
            else if (line.startsWith("peak "))
                peakKiB = std::max(peakKiB, line.mid(5).toLongLong());
            else if (line.startsWith("held "))
                heldKiB = std::max(heldKiB, line.mid(5).toLongLong());
        }
    }

    std::printf("archive: %d records in %d groups, %d log entries; database %.1f MB (sealed part %.1f MB)\n",
                records, largeArchiveGroupCount, records, double(databaseBytes.size()) / 1e6,
                double(decoded->companyData.size()) / 1e6);
    std::printf("save database: ours %.3f s, plistlib.dumps %.3f s\n", saveSeconds, reference.dump);
    std::printf("open archive (read + unarchive + setParents): ours %.3f s, plistlib.loads %.3f s\n",
                openSeconds, reference.load);
    std::printf("memory of the open archive: peak %.1f MiB (target <= 200 MiB), held afterwards %.1f MiB\n",
                double(peakKiB) / 1024.0, double(heldKiB) / 1024.0);
    std::printf("archive-save: ratio %.3f (target <= 0.20)\n", saveSeconds / reference.dump);
    std::printf("archive-open: ratio %.3f (target <= 0.50)\n", openSeconds / reference.load);
    return 0;
}
