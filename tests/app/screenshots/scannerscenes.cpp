#include "app/archivewindow/archivewindow.h"
#include "app/scanner/scannerwindow.h"
#include "manage/scannersheet.h"
#include "package/document.h"
#include "platform/scanner/scannerservice.h"
#include "scenes.h"
#include "shooter.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The scanner library reads its configuration folder's location once; the files in it whenever
// it starts, which it does again for each new window here.
bool configure(const QTemporaryDir &folder, const QByteArray &backends)
{
    QFile dll(folder.filePath(u"dll.conf"_s));
    QFile test(folder.filePath(u"test.conf"_s));
    const QByteArray conf = "number_of_devices 2\nmode Color\ndepth 8\nresolution 75.0\n"
                            "test-picture \"Color pattern\"\ngeometry_max 300.0\nbr_x 210.0\nbr_y 297.0\n";
    return dll.open(QIODevice::WriteOnly) && dll.write(backends) == backends.size() &&
           test.open(QIODevice::WriteOnly) && test.write(conf) == conf.size();
}

// Runs the event loop until the scanner has answered what it was asked, or for ten seconds.
void waitForScanner(const ScannerWindow &scanner)
{
    QDeadlineTimer deadline(10000);
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    } while (scanner.service().isBusy() && !deadline.hasExpired());
    QCoreApplication::processEvents();
}

// The window once the device search and whatever it started are over.
std::unique_ptr<ScannerWindow> openedScanner(ArchiveWindow &window, Document &document)
{
    auto scanner = std::make_unique<ScannerWindow>(window, [](const QString &) {});
    scanner->open(scannersheet::heading(document));
    // The device search, then the opening of the chosen device.
    waitForScanner(*scanner);
    waitForScanner(*scanner);
    return scanner;
}

} // namespace

void shootScannerWindow(Shooter &shooter, ArchiveWindow &window, Document &document)
{
    QTemporaryDir folder;
    qputenv("SANE_CONFIG_DIR", QFile::encodeName(folder.path()));
    if (!configure(folder, ""))
        return;
    shooter.shoot(openedScanner(window, document).get(), u"scanner-none-found"_s);

    if (!configure(folder, "test\n"))
        return;
    auto scanner = openedScanner(window, document);
    shooter.shoot(scanner.get(), u"scanner-ready"_s);
    scanner->findChild<QPushButton *>(u"scannerPreviewButton"_s)->click();
    waitForScanner(*scanner);
    shooter.shoot(scanner.get(), u"scanner-preview"_s);
    scanner.reset();
    qunsetenv("SANE_CONFIG_DIR");
}
