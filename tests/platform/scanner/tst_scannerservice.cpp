/*
 * Checks ScannerService against the scanner library's test backend, which a TestBackend configures
 * in each test before the service is made. Each request returns at once whether it was accepted.
 * Its result comes later as a signal (devicesListed, deviceOpened, scanFinished, previewFinished,
 * progress or failed), which the tests wait for with QSignalSpy. Written PDFs are checked with the
 * external tools pdfinfo, pdfimages and pdftoppm, and the device list with scanimage, so these
 * must be found on the path. Error, cancel and shutdown cases check that a failed scan leaves no
 * file behind and that the service takes the next request.
 */
#include "platform/scanner/scannerservice.h"
#include "testbackend.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using Conf = QMap<QByteArray, QByteArray>;

// ScanErrorKind is a data column type and so must be a declared metatype.
Q_DECLARE_METATYPE(ScanErrorKind)

namespace {

// Returns the tool's standard output. The result is an empty string when the tool cannot start,
// runs over 30 seconds or exits with a non-zero code, and callers then parse nothing from it.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// What the tests check of a written PDF, parsed from the tools' text output; a field stays 0 or
// empty when the output lacks it.
struct PdfFacts
{
    int pages = 0;
    QSizeF pageSize;
    // Per image: encoding, colour components and bits per component, as pdfimages lists them.
    QStringList images;
};

PdfFacts pdfFacts(const QString &path)
{
    PdfFacts facts;
    const QString info = run(u"pdfinfo"_s, {path});
    // pdfinfo prints a line such as "Pages: 10"; without one nothing is captured and the count is
    // 0.
    facts.pages = QRegularExpression(u"Pages:\\s+(\\d+)"_s).match(info).captured(1).toInt();
    const QRegularExpressionMatch size =
        QRegularExpression(u"Page size:\\s+([\\d.]+) x ([\\d.]+) pts"_s).match(info);
    // Page size in points, for example 226.77 x 283.46 for an 80 × 100 mm page.
    facts.pageSize = QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble());
    const QStringList lines = run(u"pdfimages"_s, {u"-list"_s, path}).split(u'\n', Qt::SkipEmptyParts);
    // The first two lines of the listing are its column header and a rule, so the rows start at
    // the third.
    for (const QString &line : lines.mid(2)) {
        const QStringList columns = line.simplified().split(u' ');
        // page num type width height color comp bpc enc …
        facts.images.append(u"%1 %2 %3"_s.arg(columns.value(8), columns.value(6), columns.value(7)));
    }
    return facts;
}

// The mean grey of the first page rendered at a low resolution, from 0 (black) to 255.
int meanGrey(const QString &path)
{
    QProcess process;
    // The first page only, rendered in grey at 10 dots per inch so that averaging it is quick,
    // written to standard output.
    process.start(u"pdftoppm"_s, {u"-r"_s, u"10"_s, u"-gray"_s, u"-singlefile"_s, path});
    process.waitForFinished(30000);
    const QImage page =
        QImage::fromData(process.readAllStandardOutput()).convertToFormat(QImage::Format_Grayscale8);
    // -1 when nothing could be decoded, for example when the tool did not run.
    if (page.isNull())
        return -1;
    qint64 sum = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x)
            sum += page.constScanLine(y)[x];
    }
    // The sum is 64-bit; the mean is the sum divided by the pixel count, rounded down.
    return int(sum / (qint64(page.width()) * page.height()));
}

double points(double millimetres)
{
    // 25.4 mm and 72 points to the inch: 80 mm gives 226.77 points.
    return millimetres / 25.4 * 72.0;
}

} // namespace

class TestScannerService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listsTheBackendsDevices();
    void listsNothingWithoutBackend();
    void tellsScannersFromCameras_data();
    void tellsScannersFromCameras();
    void recognisesFeeders_data();
    void recognisesFeeders();
    void readsTheDevicesOptions();
    void scansOnePageToPdf_data();
    void scansOnePageToPdf();
    void feederScansUntilEmpty();
    void deviceErrorsLeaveNoFile_data();
    void deviceErrorsLeaveNoFile();
    void unknownDeviceIsGone();
    void cancelDuringSlowReadLeavesNoFile();
    void closingDuringScanLeavesNoFile();
    void previewGivesAnImage();
};

void TestScannerService::listsTheBackendsDevices()
{
    // TestBackend writes the configuration and sets SANE_CONFIG_DIR before the service exists.
    TestBackend backend;
    ScannerService service;
    QSignalSpy listed(&service, &ScannerService::devicesListed);
    // listDevices only returns whether the request was accepted; the list arrives as the first
    // argument of devicesListed.
    QVERIFY(service.listDevices());
    QVERIFY(listed.wait(10000));
    QStringList names;
    for (const ScannerDevice &device : listed.at(0).at(0).value<QList<ScannerDevice>>())
        names.append(device.name);
    // number_of_devices is 2 in TestBackend's defaults, hence test:0 and test:1.
    QCOMPARE(names, QStringList({u"test:0"_s, u"test:1"_s}));

    // The library's own listing tool sees the same devices.
    QStringList listedByTool;
    const QString tool = run(u"scanimage"_s, {u"-L"_s});
    // scanimage -L names each device between a backquote and a quote, as in "device `test:0' is".
    // It inherits this process's environment and so reads the same configuration.
    for (const QRegularExpressionMatch &match : QRegularExpression(u"device `([^']+)'"_s).globalMatch(tool))
        listedByTool.append(match.captured(1));
    // The same devices, in the same order.
    QCOMPARE(names, listedByTool);
}

void TestScannerService::listsNothingWithoutBackend()
{
    // enabled false writes an empty dll.conf, so no backend is loaded and the list comes out
    // empty.
    TestBackend backend({}, false);
    ScannerService service;
    QSignalSpy listed(&service, &ScannerService::devicesListed);
    QVERIFY(service.listDevices());
    QVERIFY(listed.wait(10000));
    QVERIFY(listed.at(0).at(0).value<QList<ScannerDevice>>().isEmpty());
    // An empty list still ends the request: the service is no longer busy.
    QVERIFY(!service.isBusy());
}

void TestScannerService::tellsScannersFromCameras_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("scanner");
    QTest::newRow("flatbed") << u"flatbed scanner"_s << true;
    QTest::newRow("feeder") << u"sheetfed scanner"_s << true;
    QTest::newRow("multi-function") << u"multi-function peripheral"_s << true;
    QTest::newRow("virtual") << u"virtual device"_s << true;
    // A device with no type is kept as a scanner; only the camera types are left out, whatever
    // their case.
    QTest::newRow("unnamed") << QString() << true;
    QTest::newRow("still camera") << u"still camera"_s << false;
    QTest::newRow("video camera") << u"Video Camera"_s << false;
    QTest::newRow("webcam") << u"webcam"_s << false;
}

void TestScannerService::tellsScannersFromCameras()
{
    QFETCH(QString, type);
    QFETCH(bool, scanner);
    QCOMPARE(isScannerDeviceType(type), scanner);
    // The second device is always a flatbed scanner, so two devices remain when the first counts
    // as a scanner and one otherwise; the fourth initializer value is the device type.
    const QList<ScannerDevice> offered =
        scannersAmong({{u"a"_s, {}, {}, type}, {u"b"_s, {}, {}, u"flatbed scanner"_s}});
    QCOMPARE(offered.size(), scanner ? 2 : 1);
}

void TestScannerService::recognisesFeeders_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("feeder");
    // Flatbed and transparency sources are not feeders; every source here that names ADF or a
    // document feeder is one.
    QTest::newRow("flatbed") << u"Flatbed"_s << false;
    QTest::newRow("transparency") << u"Transparency Adapter"_s << false;
    QTest::newRow("test backend") << u"Automatic Document Feeder"_s << true;
    QTest::newRow("short") << u"ADF Front"_s << true;
    QTest::newRow("duplex") << u"ADF Duplex"_s << true;
    QTest::newRow("sheet feeder") << u"Document Feeder"_s << true;
}

void TestScannerService::recognisesFeeders()
{
    QFETCH(QString, source);
    QFETCH(bool, feeder);
    QCOMPARE(isFeederSource(source), feeder);
}

void TestScannerService::readsTheDevicesOptions()
{
    TestBackend backend;
    ScannerService service;
    QSignalSpy opened(&service, &ScannerService::deviceOpened);
    // deviceOpened carries the options. Mode Color, resolution 75 and the 300 × 300 area come from
    // TestBackend's test.conf; the lists of modes, depths, resolutions and sources come from the
    // backend.
    QVERIFY(service.openDevice(u"test:0"_s));
    QVERIFY(opened.wait(10000));
    const auto options = opened.at(0).at(0).value<ScannerOptions>();
    QCOMPARE(options.device, u"test:0"_s);
    QCOMPARE(options.modes, QStringList({u"Gray"_s, u"Color"_s}));
    QCOMPARE(options.mode, u"Color"_s);
    QCOMPARE(options.depths, QList<int>({1, 8, 16}));
    QCOMPARE(options.resolution, 75);
    QVERIFY(options.resolutions.contains(75) && options.resolutions.contains(1200));
    QVERIFY(options.sources.contains(u"Automatic Document Feeder"_s));
    QCOMPARE(options.maximumArea, QSizeF(300, 300));
}

void TestScannerService::scansOnePageToPdf_data()
{
    QTest::addColumn<Conf>("conf");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("depth");
    QTest::addColumn<int>("resolution");
    QTest::addColumn<QSizeF>("area");
    QTest::addColumn<QString>("image");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QSizeF>("pageMillimetres");

    // 80 × 100 mm matches br_x and br_y in TestBackend's defaults.
    const QSizeF card(80, 100);
    QTest::newRow("colour") << Conf() << u"Color"_s << 8 << 75 << card << u"jpeg 3 8"_s << false << card;
    // The page takes the requested A6 area at 100 dpi, not the backend's default area.
    QTest::newRow("colour A6 area") << Conf() << u"Color"_s << 8 << 100 << QSizeF(105, 148) << u"jpeg 3 8"_s
                                    << false << QSizeF(105, 148);
    QTest::newRow("grey black") << Conf{{"test-picture", "\"Solid black\""}} << u"Gray"_s << 8 << 75 << card
                                << u"jpeg 1 8"_s << true << card;
    // At depth 1 the page is stored as a 1-bit image, not as a JPEG.
    QTest::newRow("line art black") << Conf{{"test-picture", "\"Solid black\""}} << u"Gray"_s << 1 << 75
                                    << card << u"image 1 1"_s << true << card;
    QTest::newRow("line art white") << Conf() << u"Gray"_s << 1 << 75 << card << u"image 1 1"_s << false
                                    << card;
    // 16-bit scans come out as 8-bit JPEGs, grey and colour alike.
    QTest::newRow("grey 16-bit black") << Conf{{"test-picture", "\"Solid black\""}} << u"Gray"_s << 16 << 75
                                       << card << u"jpeg 1 8"_s << true << card;
    QTest::newRow("colour 16-bit") << Conf() << u"Color"_s << 16 << 75 << card << u"jpeg 3 8"_s << false
                                   << card;
    // The backend's three-pass mode must still yield one 3-component JPEG, here all black.
    QTest::newRow("three-pass colour") << Conf{{"three-pass", "true"}, {"test-picture", "\"Solid black\""}}
                                       << u"Color"_s << 8 << 75 << card << u"jpeg 3 8"_s << true << card;
    // Odd-sized reads split lines anywhere; padded lines carry unused bytes at their end.
    QTest::newRow("small reads, padded lines")
        << Conf{{"read-limit", "true"}, {"read-limit-size", "997"}, {"ppl-loss", "5"}} << u"Color"_s << 8
        << 75 << card << u"jpeg 3 8"_s << false << QSizeF(80 - 5 * 25.4 / 75, 100);
    // A hand scanner learns the height only at the end; its width is fixed at 11 cm.
    QTest::newRow("hand scanner") << Conf{{"hand-scanner", "true"}} << u"Gray"_s << 8 << 75 << card
                                  << u"jpeg 1 8"_s << false << QSizeF(110, -1);
}

void TestScannerService::scansOnePageToPdf()
{
    QFETCH(Conf, conf);
    QFETCH(QString, mode);
    QFETCH(int, depth);
    QFETCH(int, resolution);
    QFETCH(QSizeF, area);
    QFETCH(QString, image);
    QFETCH(bool, dark);
    QFETCH(QSizeF, pageMillimetres);

    TestBackend backend(conf);
    ScannerService service;
    QSignalSpy finished(&service, &ScannerService::scanFinished);
    QSignalSpy failed(&service, &ScannerService::failed);
    const QString path = backend.path(u"scan.pdf"_s);
    // The settings are device, resolution, mode, depth, source and area in millimetres.
    QVERIFY(service.scan({u"test:0"_s, resolution, mode, depth, u"Flatbed"_s, area}, path));
    QVERIFY(finished.wait(20000));
    QCOMPARE(failed.size(), 0);
    QCOMPARE(finished.at(0).at(0).toString(), path);
    // scanFinished carries the path and the number of pages written.
    QCOMPARE(finished.at(0).at(1).toInt(), 1);

    const PdfFacts facts = pdfFacts(path);
    QCOMPARE(facts.pages, 1);
    QCOMPARE(facts.images, QStringList{image});
    // The page is the scanned area, to within one pixel of the scan.
    const double pixel = 72.0 / resolution;
    QVERIFY2(qAbs(facts.pageSize.width() - points(pageMillimetres.width())) <= pixel,
             qPrintable(u"width %1"_s.arg(facts.pageSize.width())));
    // A negative height marks the hand-scanner row, where only a positive page height is required.
    if (pageMillimetres.height() > 0) {
        QVERIFY2(qAbs(facts.pageSize.height() - points(pageMillimetres.height())) <= pixel,
                 qPrintable(u"height %1"_s.arg(facts.pageSize.height())));
    } else {
        QVERIFY(facts.pageSize.height() > 0);
    }
    const int grey = meanGrey(path);
    // Solid white must average above 225 and solid black below 30, on the scale up to 255.
    QVERIFY2(dark ? grey < 30 : grey > 225, qPrintable(u"mean grey %1"_s.arg(grey)));
}

void TestScannerService::feederScansUntilEmpty()
{
    TestBackend backend;
    ScannerService service;
    QSignalSpy finished(&service, &ScannerService::scanFinished);
    QSignalSpy failed(&service, &ScannerService::failed);
    // The feeder source keeps the scan going page by page until the backend's feeder is empty.
    const ScanSettings feeder{u"test:0"_s, 75, u"Gray"_s, 8, u"Automatic Document Feeder"_s, QSizeF(50, 50)};
    const QString path = backend.path(u"pages.pdf"_s);
    QVERIFY(service.scan(feeder, path));
    QVERIFY(finished.wait(30000));
    // Ten pages, both in the signal and in the written PDF.
    QCOMPARE(finished.at(0).at(1).toInt(), 10);
    QCOMPARE(pdfFacts(path).pages, 10);

    QCOMPARE(failed.size(), 0);
}

void TestScannerService::deviceErrorsLeaveNoFile_data()
{
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<ScanErrorKind>("kind");
    QTest::newRow("jammed") << "SANE_STATUS_JAMMED"_ba << ScanErrorKind::Jammed;
    QTest::newRow("cover open") << "SANE_STATUS_COVER_OPEN"_ba << ScanErrorKind::CoverOpen;
    QTest::newRow("no paper") << "SANE_STATUS_NO_DOCS"_ba << ScanErrorKind::NoDocuments;
    QTest::newRow("input/output") << "SANE_STATUS_IO_ERROR"_ba << ScanErrorKind::IoError;
    QTest::newRow("no permission") << "SANE_STATUS_ACCESS_DENIED"_ba << ScanErrorKind::AccessDenied;
    QTest::newRow("busy") << "SANE_STATUS_DEVICE_BUSY"_ba << ScanErrorKind::DeviceBusy;
    QTest::newRow("cancelled by device") << "SANE_STATUS_CANCELLED"_ba << ScanErrorKind::Cancelled;
}

void TestScannerService::deviceErrorsLeaveNoFile()
{
    QFETCH(QByteArray, status);
    QFETCH(ScanErrorKind, kind);
    // The status name is quoted, as test.conf writes string values.
    TestBackend backend({{"read-status-code", '"' + status + '"'}});
    ScannerService service;
    QSignalSpy failed(&service, &ScannerService::failed);
    QSignalSpy finished(&service, &ScannerService::scanFinished);
    const QString path = backend.path(u"scan.pdf"_s);
    // A small area: the error arrives at once, and the library stops its reader at once too.
    QVERIFY(service.scan({u"test:0"_s, 75, u"Color"_s, 8, {}, QSizeF(10, 10)}, path));
    QVERIFY(failed.wait(10000));
    QCOMPARE(failed.at(0).at(0).value<ScanError>().kind, kind);
    // No scanFinished follows the failure, and the partial PDF has been removed.
    QCOMPARE(finished.size(), 0);
    QVERIFY(!QFileInfo::exists(path));

    // The service takes the next request.
    QSignalSpy listed(&service, &ScannerService::devicesListed);
    QVERIFY(service.listDevices());
    QVERIFY(listed.wait(10000));
}

void TestScannerService::unknownDeviceIsGone()
{
    TestBackend backend;
    ScannerService service;
    QSignalSpy failed(&service, &ScannerService::failed);
    const QString path = backend.path(u"scan.pdf"_s);
    // test:7 is not among the backend's two devices; mode, depth, source and area are left unset.
    QVERIFY(service.scan({u"test:7"_s, 75, {}, 0, {}, {}}, path));
    QVERIFY(failed.wait(10000));
    QCOMPARE(failed.at(0).at(0).value<ScanError>().kind, ScanErrorKind::DeviceGone);
    QVERIFY(!QFileInfo::exists(path));
}

namespace {

// Many small, slow reads: a scan that is still running when the test acts.
const Conf slowReads{{"read-delay", "true"},
                     {"read-delay-duration", "20000"},
                     {"read-limit", "true"},
                     {"read-limit-size", "2048"}};

} // namespace

void TestScannerService::cancelDuringSlowReadLeavesNoFile()
{
    TestBackend backend(slowReads);
    ScannerService service;
    QSignalSpy progress(&service, &ScannerService::progress);
    QSignalSpy failed(&service, &ScannerService::failed);
    const QString path = backend.path(u"scan.pdf"_s);
    QVERIFY(service.scan({u"test:0"_s, 75, u"Color"_s, 8, {}, {}}, path));
    // The first progress signal shows the scan is under way and its PDF has been started on disk.
    QVERIFY(progress.wait(10000));
    QVERIFY(service.isBusy());
    // While busy the service refuses further requests, here a device listing.
    QVERIFY(!service.listDevices());
    QVERIFY(QFileInfo::exists(path));
    // The cancelled scan ends through failed with kind Cancelled, and the started file is removed.
    service.cancel();
    QVERIFY(failed.wait(10000));
    QCOMPARE(failed.at(0).at(0).value<ScanError>().kind, ScanErrorKind::Cancelled);
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(!service.isBusy());
}

void TestScannerService::closingDuringScanLeavesNoFile()
{
    TestBackend backend(slowReads);
    // Held in a unique_ptr so the test can destroy the service in the middle of a scan.
    auto service = std::make_unique<ScannerService>();
    QSignalSpy progress(service.get(), &ScannerService::progress);
    const QString path = backend.path(u"scan.pdf"_s);
    QVERIFY(service->scan({u"test:0"_s, 75, u"Color"_s, 8, {}, {}}, path));
    QVERIFY(progress.wait(10000));
    // Destroys the service while the backend is still delivering slow reads.
    service.reset();
    // The last service waits for the scanner thread to end.
    QVERIFY(!QFileInfo::exists(path));
}

void TestScannerService::previewGivesAnImage()
{
    TestBackend backend({{"test-picture", "\"Solid black\""}});
    ScannerService service;
    QSignalSpy previewed(&service, &ScannerService::previewFinished);
    // 127 × 254 mm at 50 dpi is 5 × 10 inches, so the preview is 250 × 500 pixels.
    QVERIFY(service.preview({u"test:0"_s, 50, u"Gray"_s, 8, {}, QSizeF(127, 254)}));
    QVERIFY(previewed.wait(10000));
    const QImage image = previewed.at(0).at(0).value<QImage>();
    QCOMPARE(image.size(), QSize(250, 500));
    QCOMPARE(image.format(), QImage::Format_Grayscale8);
    // In Gray mode the image is 8-bit grey, and its centre pixel is black like the backend's Solid
    // black picture.
    QCOMPARE(image.pixel(125, 250), qRgb(0, 0, 0));
}

QTEST_GUILESS_MAIN(TestScannerService)
#include "tst_scannerservice.moc"
