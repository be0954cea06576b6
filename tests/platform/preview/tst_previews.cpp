/*
 * Tests the public entry points quickLookFromURL, fileIconFromURL and fileKindForFile under a GUI
 * application. Each test copies or builds a file, asks for image bytes and decodes them with the
 * support helpers. It then checks the size, sampled colours, or an exact pixel match against an
 * Adwaita reference icon. A file the preview cannot show must produce the same PNG as its file
 * icon, and a missing file must produce a progressive JPEG error image. Slots run in declaration
 * order, so the memory test comes first, before other work raises the process's peak memory.
 */
#include "platform/preview/applicationimages.h"
#include "platform/preview/filekind.h"
#include "platform/preview/previews.h"

#include "previewtestsupport.h"

#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <sys/resource.h>
#include <sys/stat.h>
#include <zlib.h>

using namespace Qt::StringLiterals;
using namespace vellora::preview;

namespace {

// Chooses how typeIconStandsIn fills the file it hands to the preview.
enum class Content {
    Fixture,     // a copy of the fixture
    Empty,       // zero bytes
    OverFourGiB, // the fixture followed by a hole up to 4 GiB + 1 byte
    Fifo,        // a named pipe: opening it for reading would block
    Noise,       // bytes of no known type
};

// Chooses which entry point missingFile calls.
enum class Function { Preview, Icon };

// Writes a grey PNG of `side` × `side` pixels whose image data is all zeros, compressed as it
// is produced so that making it takes no more memory than reading it should.
bool writeZeroPng(const QString &path, quint32 side)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A PNG chunk is the big-endian length of its data, the four-byte type, the data, then a
    // CRC-32 computed over the type and data only.
    const auto chunk = [&file](const QByteArray &kind, const QByteArray &data) {
        QByteArray length(4, '\0');
        qToBigEndian(quint32(data.size()), length.data());
        QByteArray crc(4, '\0');
        uLong sum = crc32(0, reinterpret_cast<const Bytef *>(kind.constData()), uInt(kind.size()));
        sum = crc32(sum, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size()));
        qToBigEndian(quint32(sum), crc.data());
        file.write(length + kind + data + crc);
    };
    // The 13-byte IHDR body holds width and height as big-endian words, then bytes for bit depth,
    // colour type, compression, filter and interlace. All are zero except the depth.
    QByteArray header(13, '\0');
    qToBigEndian(side, header.data());
    qToBigEndian(side, header.data() + 4);
    header[8] = 8; // bits per sample; colour type 0 (grey), no interlace
    file.write(QByteArrayLiteral("\x89PNG\r\n\x1a\n"));
    chunk("IHDR", header);

    z_stream stream{};
    if (deflateInit(&stream, Z_BEST_COMPRESSION) != Z_OK)
        return false;
    // For side 20000 a row is 20001 zero bytes. The same row is fed in for every line, so only the
    // compressed stream is ever held in memory.
    QByteArray row(int(side) + 1, '\0'); // filter byte and samples
    QByteArray compressed;
    QByteArray buffer(1 << 16, '\0');
    // The loop runs side + 1 times; the extra pass has no input and passes Z_FINISH to flush the
    // end of the stream.
    for (quint32 y = 0; y <= side; ++y) {
        const bool last = y == side;
        stream.next_in = reinterpret_cast<Bytef *>(row.data());
        stream.avail_in = last ? 0 : uInt(row.size());
        // The output is drained in 64 KiB pieces; a buffer left less than full means deflate has
        // taken all the input for this pass.
        do {
            stream.next_out = reinterpret_cast<Bytef *>(buffer.data());
            stream.avail_out = uInt(buffer.size());
            deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            compressed.append(buffer.constData(), buffer.size() - int(stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    // The whole compressed stream is written as one IDAT chunk.
    chunk("IDAT", compressed);
    chunk("IEND", {});
    // Only the final flush is checked; the chunk writes above are not.
    return file.flush();
}

// Returns the peak resident set size of the process. On Linux ru_maxrss is in kilobytes and never
// decreases.
long peakMemoryKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

// Registering the enums lets them be used as QTest data columns.
Q_DECLARE_METATYPE(Content)
Q_DECLARE_METATYPE(Function)

class PreviewsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void hugePictureStaysWithinMemory();
    void pdfPreview_data();
    void pdfPreview();
    void picturePreview_data();
    void picturePreview();
    void missingFile_data();
    void missingFile();
    void typeIconStandsIn_data();
    void typeIconStandsIn();
    void fileIcon_data();
    void fileIcon();
    void fileKind_data();
    void fileKind();
    void hostileThemeIndex();

private:
    QTemporaryDir m_dir;
};

void PreviewsTest::initTestCase()
{
    // QTEST_MAIN has to provide a GUI application here; the GUI-less case is covered by
    // tst_previewsnogui.
    QVERIFY(qobject_cast<QGuiApplication *>(QCoreApplication::instance()));
    QVERIFY(m_dir.isValid());
    // Reference icons are read from the installed Adwaita theme, so without it every icon
    // comparison would fail for a reason unrelated to the code.
    QVERIFY2(QFile::exists(adwaitaMimeIcon(u"text-x-generic"_s)), "the Adwaita icon theme is not installed");
}

// Runs first, while the process's peak memory is still low: decoding this picture whole would
// raise it by 400 MB at the least (20000 × 20000 grey pixels).
void PreviewsTest::hugePictureStaysWithinMemory()
{
    const QString path = m_dir.filePath(u"huge.png"_s);
    QVERIFY(writeZeroPng(path, 20000));
    // The baseline is taken after the file is written, so only the preview call is measured.
    const long before = peakMemoryKiB();
    // The decoder refuses it before allocating, under the preview's own limit.
    QTest::ignoreMessage(
        QtWarningMsg,
        QRegularExpression(u"Rejecting image as it exceeds the current allocation limit of 256 megabytes"_s));

    const QByteArray preview = quickLookFromURL(path, 1);

    // Because the peak only rises, the difference in KiB divided by 1024 measures the largest
    // spike during the call.
    const long grownMiB = (peakMemoryKiB() - before) / 1024;
    QVERIFY2(grownMiB < 64, qPrintable(u"peak memory grew by %1 MiB"_s.arg(grownMiB)));
    QVERIFY(isPng(preview));
    // The refused picture falls back to its type icon, byte for byte the same as fileIconFromURL.
    QCOMPARE(preview, fileIconFromURL(path, 1));
}

void PreviewsTest::pdfPreview_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QColor>("colour");

    // The pages are 200 × 300 points.
    QTest::newRow("first page of two, ratio 1")
        << u"two-pages.pdf"_s << 1.0 << QSize(171, 256) << QColor(Qt::red);
    // The longer side fills 256 × ratio pixels. At ratio 1 the width is 200 × 256 / 300 = 170.7,
    // rounded to 171. At ratio 2 it is 200 × 512 / 300 = 341.3, rounded to 341.
    QTest::newRow("first page of two, ratio 2")
        << u"two-pages.pdf"_s << 2.0 << QSize(341, 512) << QColor(Qt::red);
    // At 1.5 the box is 384, and the width comes out at exactly 256.
    QTest::newRow("ratio 1.5") << u"two-pages.pdf"_s << 1.5 << QSize(256, 384) << QColor(Qt::red);
    // /Rotate swaps the sides, so the width fills the 256-pixel box and the height becomes 171.
    QTest::newRow("page turned by /Rotate")
        << u"rotated-page.pdf"_s << 1.0 << QSize(256, 171) << QColor(0, 153, 0);
    // Clamped to 4 the box is 1024, so the width is 200 × 1024 / 300 = 682.7, rounded to 683.
    QTest::newRow("ratio above 4 is taken as 4")
        << u"two-pages.pdf"_s << 1000.0 << QSize(683, 1024) << QColor(Qt::red);
    QTest::newRow("ratio 0 is taken as 1") << u"two-pages.pdf"_s << 0.0 << QSize(171, 256) << QColor(Qt::red);
    QTest::newRow("ratio NaN is taken as 1")
        << u"two-pages.pdf"_s << qQNaN() << QSize(171, 256) << QColor(Qt::red);
}

void PreviewsTest::pdfPreview()
{
    QFETCH(QString, fixture);
    QFETCH(qreal, ratio);
    QFETCH(QSize, size);
    QFETCH(QColor, colour);

    // The PDF fixtures' first page is filled with one colour, so sampled pixels can be checked
    // against it.
    const QByteArray bytes = quickLookFromURL(previewFixture(fixture), ratio);

    QVERIFY(isPng(bytes));
    const QImage image = decoded(bytes, "PNG");
    // Samples two pixels in from opposite corners and at the centre, so any margin or partly drawn
    // page would fail.
    QCOMPARE(image.size(), size);
    // Every part of the page, edges included, shows the first page's colour.
    for (const QPoint point :
         {QPoint(2, 2), image.rect().center(), QPoint(image.width() - 3, image.height() - 3)})
        QVERIFY2(near(image.pixel(point), colour),
                 qPrintable(u"pixel %1,%2 is %3"_s.arg(point.x()).arg(point.y()).arg(
                     QColor(image.pixel(point)).name())));
}

void PreviewsTest::picturePreview_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QColor>("top");
    QTest::addColumn<QColor>("bottom");

    const QColor green(0, 160, 0);
    // The PNG is kept in its 2 : 1 shape: 256 × 128 in a 256 box, 512 × 256 in a 512 box.
    QTest::newRow("png scaled down, ratio 1") << u"picture.png"_s << 1.0 << QSize(256, 128) << green << green;
    QTest::newRow("png scaled down, ratio 2") << u"picture.png"_s << 2.0 << QSize(512, 256) << green << green;
    // At ratio 4 the box is 1024, but the picture stays at 640 × 320 rather than being scaled up.
    QTest::newRow("png not enlarged, ratio 4")
        << u"picture.png"_s << 4.0 << QSize(640, 320) << green << green;
    // Stored 120 × 60, red left and blue right, with EXIF orientation 6.
    QTest::newRow("jpeg turned by its EXIF orientation")
        << u"rotated-exif6.jpg"_s << 1.0 << QSize(60, 120) << QColor(Qt::red) << QColor(Qt::blue);
}

// For the rotated JPEG, orientation 6 turns the stored red-left image so red ends up on top and
// blue at the bottom.
void PreviewsTest::picturePreview()
{
    QFETCH(QString, fixture);
    QFETCH(qreal, ratio);
    QFETCH(QSize, size);
    QFETCH(QColor, top);
    QFETCH(QColor, bottom);

    const QByteArray bytes = quickLookFromURL(previewFixture(fixture), ratio);

    QVERIFY(isPng(bytes));
    const QImage image = decoded(bytes, "PNG");
    QCOMPARE(image.size(), size);
    // Samples the middle column at a quarter and three quarters of the height, allowing a
    // difference of 30 for JPEG and scaling error.
    const int x = image.width() / 2;
    QVERIFY2(near(image.pixel(x, image.height() / 4), top, 30), qPrintable(QColor(image.pixel(x, 0)).name()));
    QVERIFY2(near(image.pixel(x, image.height() * 3 / 4), bottom, 30),
             qPrintable(QColor(image.pixel(x, image.height() - 1)).name()));
}

void PreviewsTest::missingFile_data()
{
    QTest::addColumn<Function>("function");
    QTest::addColumn<bool>("danglingLink");
    QTest::addColumn<qreal>("ratio");

    QTest::newRow("preview") << Function::Preview << false << 1.0;
    QTest::newRow("preview, ratio 2") << Function::Preview << false << 2.0;
    QTest::newRow("preview of a link to nothing") << Function::Preview << true << 1.0;
    QTest::newRow("icon") << Function::Icon << false << 1.0;
    QTest::newRow("icon of a link to nothing") << Function::Icon << true << 1.0;
}

void PreviewsTest::missingFile()
{
    QFETCH(Function, function);
    QFETCH(bool, danglingLink);
    QFETCH(qreal, ratio);

    // A fresh directory guarantees the path does not exist. The link variant places a symbolic
    // link there whose target is also absent.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"gone.pdf"_s);
    if (danglingLink)
        QVERIFY(QFile::link(dir.filePath(u"never-there.pdf"_s), path));

    const QByteArray bytes =
        function == Function::Preview ? quickLookFromURL(path, ratio) : fileIconFromURL(path, ratio);

    // The error image must be a progressive JPEG, and firstQuantiser must read 16 from it.
    QVERIFY(isProgressiveJpeg(bytes));
    QCOMPARE(firstQuantiser(bytes), 16);
    const QImage image = decoded(bytes, "JPEG");
    // The error image is square, 256 × ratio on a side; at ratio 2 that is 512.
    const int side = int(256 * ratio);
    QCOMPARE(image.size(), QSize(side, side));
    // The red badge of the "Error" image, left of its white exclamation mark, on white.
    QVERIFY(near(image.pixel(side * 140 / 256, side * 188 / 256), QColor(0xd9, 0x30, 0x30), 40));
    QVERIFY(near(image.pixel(2, 2), Qt::white, 4));
}

void PreviewsTest::typeIconStandsIn_data()
{
    QTest::addColumn<Content>("content");
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("icon"); // Adwaita's name, or empty for "defaultFileIcon"

    const QString document = u"x-office-document"_s;
    QTest::newRow("zero-byte pdf") << Content::Empty << QString() << u"empty.pdf"_s << document;
    QTest::newRow("broken pdf") << Content::Fixture << u"broken.pdf"_s << u"broken.pdf"_s << document;
    QTest::newRow("pdf locked by a password")
        << Content::Fixture << u"encrypted.pdf"_s << u"locked.pdf"_s << document;
    QTest::newRow("pdf over 4 GiB") << Content::OverFourGiB << u"two-pages.pdf"_s << u"huge.pdf"_s
                                    << document;
    QTest::newRow("png claiming 30000 x 30000 pixels")
        << Content::Fixture << u"huge-dimensions.png"_s << u"huge.png"_s << u"image-x-generic"_s;
    QTest::newRow("zero-byte png") << Content::Empty << QString() << u"empty.png"_s << u"image-x-generic"_s;
    QTest::newRow("text file") << Content::Fixture << u"note.txt"_s << u"note.txt"_s << u"text-x-generic"_s;
    QTest::newRow("bytes of no known type")
        << Content::Noise << QString() << u"blob"_s << u"application-x-generic"_s;
    QTest::newRow("named pipe called like a picture")
        << Content::Fifo << QString() << u"pipe.png"_s << QString();
}

void PreviewsTest::typeIconStandsIn()
{
    QFETCH(Content, content);
    QFETCH(QString, fixture);
    QFETCH(QString, fileName);
    QFETCH(QString, icon);

    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    // Each case builds the file under the requested name, so the extension can disagree with the
    // contents.
    switch (content) {
    case Content::Fixture:
        QVERIFY(QFile::copy(previewFixture(fixture), path));
        break;
    // Opening for writing creates the file with zero bytes.
    case Content::Empty: {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        break;
    }
    case Content::OverFourGiB: {
        QVERIFY(QFile::copy(previewFixture(fixture), path));
        QFile file(path);
        // (4 << 30) + 1 = 4294967297 bytes, one more than a 32-bit size can count; the added
        // length is a hole after the copied fixture.
        QVERIFY(file.resize((qint64(4) << 30) + 1));
        break;
    }
    case Content::Fifo:
        // mkfifo returns 0 on success; the pipe is readable and writable only by the owner.
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        break;
    case Content::Noise: {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QByteArray noise;
        // Bytes (i × 131 + 7) mod 251 form a fixed pattern, so every run hashes and classifies the
        // same.
        for (int i = 0; i < 4096; ++i)
            noise.append(char((i * 131 + 7) % 251));
        file.write(noise);
        break;
    }
    }

    const QByteArray preview = quickLookFromURL(path, 1);

    QVERIFY(isPng(preview));
    // An empty icon name means the application's own defaultFileIcon is expected instead of a
    // theme icon.
    const QImage expected = icon.isEmpty() ? applicationImage(u"defaultFileIcon", 256)
                                           : iconReference(adwaitaMimeIcon(icon), 256);
    // A difference of 0 demands a pixel-exact match with the reference.
    QCOMPARE(maxPixelDifference(decoded(preview, "PNG"), expected), 0);
    QCOMPARE(preview, fileIconFromURL(path, 1));
}

void PreviewsTest::fileIcon_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QString>("icon");

    QTest::newRow("pdf") << u"two-pages.pdf"_s << 1.0 << u"x-office-document"_s;
    QTest::newRow("jpeg") << u"rotated-exif6.jpg"_s << 1.0 << u"image-x-generic"_s;
    QTest::newRow("text") << u"note.txt"_s << 1.0 << u"text-x-generic"_s;
    QTest::newRow("text, ratio 2") << u"note.txt"_s << 2.0 << u"text-x-generic"_s;
}

void PreviewsTest::fileIcon()
{
    QFETCH(QString, fixture);
    QFETCH(qreal, ratio);
    QFETCH(QString, icon);

    const QByteArray bytes = fileIconFromURL(previewFixture(fixture), ratio);

    QVERIFY(isPng(bytes));
    // At ratio 2 the reference icon is drawn at 512.
    const int side = int(256 * ratio);
    QCOMPARE(maxPixelDifference(decoded(bytes, "PNG"), iconReference(adwaitaMimeIcon(icon), side)), 0);
}

void PreviewsTest::fileKind_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("kind");

    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    QTest::newRow("pdf, English") << u"two-pages.pdf"_s << english << u"PDF document"_s;
    QTest::newRow("jpeg, English") << u"rotated-exif6.jpg"_s << english << u"JPEG image"_s;
    QTest::newRow("text, English") << u"note.txt"_s << english << u"plain text document"_s;
    QTest::newRow("pdf, German") << u"two-pages.pdf"_s << german << u"PDF-Dokument"_s;
    QTest::newRow("jpeg, German") << u"rotated-exif6.jpg"_s << german << u"JPEG-Bild"_s;
    QTest::newRow("text, German") << u"note.txt"_s << german << u"Einfaches Textdokument"_s;
}

void PreviewsTest::fileKind()
{
    QFETCH(QString, fixture);
    QFETCH(QLocale, locale);
    QFETCH(QString, kind);

    const QLocale saved;
    // The guard restores the saved default locale even when QCOMPARE returns early on failure.
    const auto restore = qScopeGuard([&saved] { QLocale::setDefault(saved); });
    QLocale::setDefault(locale);

    QCOMPARE(fileKindForFile(previewFixture(fixture)), kind);
}

// A user's theme index is outside input: cycles in its inheritance, paths as theme names and
// absurd sizes must neither hang the lookup nor overflow its arithmetic, and its icons still win.
void PreviewsTest::hostileThemeIndex()
{
    QTemporaryDir dataHome;
    const QByteArray savedDataHome = qgetenv("XDG_DATA_HOME");
    const auto restore = qScopeGuard([&savedDataHome] { qputenv("XDG_DATA_HOME", savedDataHome); });
    // Pointing XDG_DATA_HOME at a fresh directory makes the lookup read the index files written
    // below as the user's themes.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));

    // Creates icons/<theme>/huge/mimetypes and writes that theme's index.theme.
    const auto writeIndex = [&dataHome](const QString &theme, const QByteArray &text) {
        QVERIFY(QDir(dataHome.path()).mkpath(u"icons/"_s + theme + u"/huge/mimetypes"_s));
        QFile index(dataHome.filePath(u"icons/"_s + theme + u"/index.theme"_s));
        QVERIFY(index.open(QIODevice::WriteOnly));
        index.write(text);
    };
    // Adwaita inherits itself, a path climbing three levels up, and loop-a. Its directory list
    // ends with an empty entry, and its sizes are ±2147483647, the int limits.
    writeIndex(u"Adwaita"_s, "[Icon Theme]\nName=Adwaita\nInherits=Adwaita,../../..,loop-a,hicolor\n"
                             "Directories=huge/mimetypes,\n\n"
                             "[huge/mimetypes]\nSize=2147483647\nScale=2147483647\nType=Scalable\n"
                             "MinSize=-2147483647\nMaxSize=2147483647\n");
    // loop-a and loop-b inherit each other, and loop-b also inherits itself.
    writeIndex(u"loop-a"_s, "[Icon Theme]\nInherits=loop-b\nDirectories=\n");
    writeIndex(u"loop-b"_s, "[Icon Theme]\nInherits=loop-a,loop-b\nDirectories=\n");
    // A 32 × 32 magenta icon is placed in the "huge" directory so its use is unmistakable.
    QImage magenta(32, 32, QImage::Format_ARGB32);
    magenta.fill(Qt::magenta);
    QVERIFY(magenta.save(dataHome.filePath(u"icons/Adwaita/huge/mimetypes/text-x-generic.png"_s)));

    const QImage icon = decoded(fileIconFromURL(previewFixture(u"note.txt"_s), 1), "PNG");

    // The small user icon is still delivered at the full 256 × 256.
    QCOMPARE(icon.size(), QSize(256, 256));
    // A tolerance of 0 at the centre proves the user's icon was used, not the installed Adwaita
    // one.
    QVERIFY(near(icon.pixel(128, 128), Qt::magenta, 0));
}

QTEST_MAIN(PreviewsTest)
#include "tst_previews.moc"
