/*
 * Checks the text recognizer end to end. One TextRecognizer for German and English is made before
 * all tests and shared by them. Each test hands recognizeFile the bytes of a generated page,
 * picture or PDF, together with a file extension and a cancel callback. Results are judged by
 * their outcome, by a character error rate against the printed lines, or by the message of a
 * refused file. Separate tests cover the language lists that TextRecognizer::create accepts and
 * the extensions isRecognizable takes.
 */
#include "platform/recognition/recognitionlanguages.h"
#include "platform/recognition/recognizedfile.h"
#include "platform/recognition/textrecognizer.h"
#include "testpages.h"

#include <QTest>
#include <QtEndian>

#include <zlib.h>

using namespace Qt::StringLiterals;
using vellora::recognition::RecognizedFile;
using Outcome = vellora::recognition::RecognizedFile::Outcome;

// Kind is a data column type, and QTest can only store it once it is a declared metatype.
Q_DECLARE_METATYPE(testpages::Kind)

namespace {

// Cancel callback for tests that must run to the end: answering false means recognizeFile is never
// asked to stop.
bool never()
{
    return false;
}

// A PNG that claims the given size in its header and holds the pixels of a 1 × 1 picture.
QByteArray pngClaiming(quint32 width, quint32 height)
{
    QImage pixel(1, 1, QImage::Format_Grayscale8);
    pixel.fill(Qt::white);
    QByteArray bytes = testpages::encoded(pixel, "png");
    // Signature (8), chunk length (4), "IHDR" (4), then width and height.
    qToBigEndian(width, bytes.data() + 16);
    qToBigEndian(height, bytes.data() + 20);
    // The checksum covers the chunk type and its 13 data bytes, 4 + 13 = 17 bytes from offset 12,
    // and sits right after them at 12 + 17 = 29, so only the claimed size is wrong in the file.
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(bytes.constData() + 12), 17));
    qToBigEndian(crc, bytes.data() + 29);
    return bytes;
}

// A PDF page whose text is drawn white: its text layer holds the words, its picture is blank.
QByteArray pdfWithInvisibleText(const QString &text)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    QPainter painter(&writer);
    painter.setFont(testpages::pageFont());
    // The white pen keeps the page picture blank, so any text in the result can only come from the
    // PDF's text layer.
    painter.setPen(Qt::white);
    painter.drawText(QPointF(300, 300), text);
    painter.end();
    return bytes;
}

} // namespace

class TestTextRecognition : public QObject
{
    Q_OBJECT

    std::unique_ptr<vellora::recognition::TextRecognizer> m_recognizer;

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        // create fills error and returns null when it cannot build a recognizer; every test needs
        // one, so the case stops here with the reason.
        m_recognizer = vellora::recognition::TextRecognizer::create(u"deu+eng"_s, &error);
        QVERIFY2(m_recognizer, qPrintable(error));
    }

    void recognisesPages_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<testpages::Kind>("kind");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<double>("maxErrorRate");

        using testpages::Kind;
        // The allowed error rate is 1% for clean pages and 3% for upside-down, noisy or tilted
        // ones.
        QTest::newRow("German, clean PNG") << testpages::germanLines() << Kind::Clean << "png"_ba << 0.01;
        QTest::newRow("English, image-only PDF")
            << testpages::englishLines() << Kind::Clean << "pdf"_ba << 0.01;
        QTest::newRow("German, upside down")
            << testpages::germanLines() << Kind::UpsideDown << "png"_ba << 0.03;
        QTest::newRow("English, noisy") << testpages::englishLines() << Kind::Noisy << "png"_ba << 0.03;
        QTest::newRow("German, photo at 3 degrees")
            << testpages::germanLines() << Kind::Tilted << "jpg"_ba << 0.03;
        // The same 3-degree tilt, on a page holding only the first two English lines.
        QTest::newRow("two lines, photo at 3 degrees")
            << testpages::englishLines().mid(0, 2) << Kind::Tilted << "jpg"_ba << 0.03;
    }

    void recognisesPages()
    {
        QFETCH(QStringList, lines);
        QFETCH(testpages::Kind, kind);
        QFETCH(QByteArray, format);
        QFETCH(double, maxErrorRate);

        const QImage page = testpages::page(lines, kind);
        const QByteArray bytes =
            format == "pdf" ? testpages::imageOnlyPdf(page) : testpages::encoded(page, format.constData());
        const RecognizedFile result =
            vellora::recognition::recognizeFile(bytes, QString::fromLatin1(format), *m_recognizer, never);
        QCOMPARE(result.outcome, Outcome::Text);
        // The rate compares the printed lines, joined by single spaces, with the whole recognized
        // text; the failure message shows that text.
        const double rate = testpages::characterErrorRate(lines.join(u' '), result.text);
        QVERIFY2(rate <= maxErrorRate, qPrintable(u"error rate %1 for: %2"_s.arg(rate).arg(result.text)));
    }

    void keepsTheTextLayerOfPdfPages()
    {
        const RecognizedFile result = vellora::recognition::recognizeFile(
            pdfWithInvisibleText(u"Lieferschein 5521"_s), u"pdf"_s, *m_recognizer, never);
        QCOMPARE(result.outcome, Outcome::Text);
        // Exact equality: the text layer is taken as it is, with no room for recognition errors.
        QCOMPARE(result.text, u"Lieferschein 5521"_s);
    }

    void findsNoTextOnABlankPage()
    {
        QImage blank(1240, 1754, QImage::Format_Grayscale8);
        blank.fill(Qt::white);
        // The extension is given in capitals here and still gives NoText, not Unreadable.
        const RecognizedFile result = vellora::recognition::recognizeFile(testpages::encoded(blank, "png"),
                                                                          u"PNG"_s, *m_recognizer, never);
        // NoText rather than Unreadable: the picture decodes but holds nothing to recognize.
        QCOMPARE(result.outcome, Outcome::NoText);
        QVERIFY(result.text.isEmpty());
    }

    void refusesUnreadableFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("reason");

        const QByteArray png =
            testpages::encoded(testpages::page(testpages::englishLines(), testpages::Kind::Clean), "png");
        QTest::newRow("empty image") << QByteArray() << u"png"_s << u"cannot be read"_s;
        // A header claiming 0 × 0 pixels counts as unreadable.
        QTest::newRow("0 x 0 pixels") << pngClaiming(0, 0) << u"png"_s << u"cannot be read"_s;
        // Refused as too large even though only 1 × 1 pixels follow, so the size is judged from
        // the header.
        QTest::newRow("100,000 x 100,000 pixels claimed")
            << pngClaiming(100'000, 100'000) << u"png"_s << u"too large"_s;
        // The first 60 bytes of a full page PNG keep its header but cut off the pixel data.
        QTest::newRow("truncated before the pixels") << png.left(60) << u"png"_s << u"cannot be read"_s;
        // Only a PDF header line with nothing after it.
        QTest::newRow("no PDF") << "%PDF-1.4 nothing follows"_ba << u"pdf"_s << u"PDF cannot be read"_s;
    }

    void refusesUnreadableFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, extension);
        QFETCH(QString, reason);

        const RecognizedFile result =
            vellora::recognition::recognizeFile(bytes, extension, *m_recognizer, never);
        QCOMPARE(result.outcome, Outcome::Unreadable);
        // The reason only has to be part of the message; the message may say more around it.
        QVERIFY2(result.message.contains(reason), qPrintable(result.message));
    }

    void stopsWhenCancelled()
    {
        const QByteArray bytes =
            testpages::encoded(testpages::page(testpages::germanLines(), testpages::Kind::Clean), "png");
        const RecognizedFile result =
            vellora::recognition::recognizeFile(bytes, u"png"_s, *m_recognizer, [] { return true; });
        QCOMPARE(result.outcome, Outcome::Cancelled);
        QVERIFY(result.text.isEmpty());
    }

    void saysWhichLanguageDataIsMissing_data()
    {
        QTest::addColumn<QString>("languages");
        QTest::addColumn<QString>("reason");

        QTest::newRow("not installed") << u"deu+zzz"_s << u"no language data for zzz"_s;
        // A string that is not a list of language codes, such as a path, is refused for its form
        // instead of being looked up.
        QTest::newRow("a path") << u"../../etc/passwd"_s << u"is no list of recognition languages"_s;
        QTest::newRow("empty") << QString() << u"is no list of recognition languages"_s;
        // Two plus signs in a row leave an empty code, which is refused the same way.
        QTest::newRow("empty code") << u"deu++eng"_s << u"is no list of recognition languages"_s;
    }

    void saysWhichLanguageDataIsMissing()
    {
        QFETCH(QString, languages);
        QFETCH(QString, reason);

        QString error;
        QVERIFY(!vellora::recognition::TextRecognizer::create(languages, &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
    }

    void recognisesOnlyPagesAndPictures_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<bool>("recognizable");

        QTest::newRow("pdf") << u"pdf"_s << true;
        // Capitals are accepted: "JPG" counts as recognizable.
        QTest::newRow("JPG") << u"JPG"_s << true;
        QTest::newRow("tiff") << u"tiff"_s << true;
        QTest::newRow("png") << u"png"_s << true;
        // A drawing format is not recognized; neither is plain text or a missing extension.
        QTest::newRow("svg drawing") << u"svg"_s << false;
        QTest::newRow("text") << u"txt"_s << false;
        QTest::newRow("none") << QString() << false;
    }

    void recognisesOnlyPagesAndPictures()
    {
        QFETCH(QString, extension);
        QFETCH(bool, recognizable);
        QCOMPARE(vellora::recognition::isRecognizable(extension), recognizable);
    }
};

QTEST_MAIN(TestTextRecognition)
#include "tst_textrecognition.moc"
