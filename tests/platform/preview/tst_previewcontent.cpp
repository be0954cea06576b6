/*
 * Tests the content-level preview helpers. previewContentForFile sorts a path into Pdf, Image,
 * Text or Other. readTextPreview reads a prefix of a text file limited in bytes. readImagePreview
 * decodes a picture into a square box under a memory limit. PdfPages opens and renders documents.
 * Fixtures come from previewFixture, and files the test builds go through written() into m_dir.
 * Each data-driven slot has a _data function that fills named columns, and QTEST compares a result
 * with the column of the same name.
 */
#include "platform/preview/pdfpages.h"
#include "platform/preview/previewcontent.h"

#include "previewtestsupport.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace vellora::preview;

class PreviewContentTest : public QObject
{
    Q_OBJECT

private:
    // One temporary directory shared by every slot; it lives as long as the test object, so later
    // slots can reuse file names.
    QTemporaryDir m_dir;

    // Returns the full path only when the file opened and every byte was written; otherwise it
    // returns an empty string, which the function under test then receives as its path.
    QString written(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() ? path : QString();
    }

private Q_SLOTS:
    void contentKind_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("content");
        QTest::newRow("pdf") << previewFixture(u"two-pages.pdf"_s) << int(PreviewContent::Pdf);
        // A PDF that fails to parse is still classed as Pdf, so the kind is decided without
        // opening the document.
        QTest::newRow("broken pdf") << previewFixture(u"broken.pdf"_s) << int(PreviewContent::Pdf);
        QTest::newRow("jpeg") << previewFixture(u"rotated-exif6.jpg"_s) << int(PreviewContent::Image);
        QTest::newRow("png") << previewFixture(u"picture.png"_s) << int(PreviewContent::Image);
        QTest::newRow("text") << previewFixture(u"note.txt"_s) << int(PreviewContent::Text);
    }

    void contentKind()
    {
        QFETCH(QString, path);
        QTEST(int(previewContentForFile(path)), "content");
    }

    void otherFiles()
    {
        // The four-byte zip signature followed by 64 zero bytes must fall through to Other rather
        // than Text or Image.
        QCOMPARE(previewContentForFile(written(u"bundle.zip"_s, QByteArray("PK\x03\x04").append(64, '\0'))),
                 PreviewContent::Other);
    }

    // The cut never splits a character, whatever byte the limit falls on.
    void textIsCutBetweenCharacters_data()
    {
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QString>("expected");
        // "a" then "ä" (2 bytes), "€" (3 bytes), "😀" (4 bytes), "b".
        QTest::newRow("after a") << qint64(1) << u"a"_s;
        // In the bytes, "a" takes byte 1, "ä" bytes 2–3, "€" bytes 4–6, the emoji bytes 7–10 and
        // "b" byte 11. A limit of 2 splits "ä", so the cut falls back to byte 1.
        QTest::newRow("inside ä") << qint64(2) << u"a"_s;
        QTest::newRow("after ä") << qint64(3) << u"a\u00e4"_s;
        // Limit 5 lands on the second byte of "€", so only the first 3 bytes (a, ä) are kept.
        QTest::newRow("inside €") << qint64(5) << u"a\u00e4"_s;
        // Limit 7 keeps the six bytes before the emoji; limit 9 still stops short of its fourth
        // byte.
        QTest::newRow("inside emoji, 1 byte") << qint64(7) << u"a\u00e4\u20ac"_s;
        QTest::newRow("inside emoji, 3 bytes") << qint64(9) << u"a\u00e4\u20ac"_s;
        // Limit 10 ends exactly after the emoji; "b" at byte 11 is left out, so the text is still
        // truncated.
        QTest::newRow("after emoji") << qint64(10) << u"a\u00e4\u20ac\U0001F600"_s;
    }

    void textIsCutBetweenCharacters()
    {
        QFETCH(qint64, limit);
        QFETCH(QString, expected);
        const QString path = written(u"cut.txt"_s, u"a\u00e4\u20ac\U0001F600b"_s.toUtf8());
        const TextPreview preview = readTextPreview(path, limit);
        QCOMPARE(preview.error, QString());
        QCOMPARE(preview.text, expected);
        // Every row's limit is below the 11-byte file, so truncated must hold in each.
        QVERIFY(preview.truncated);
    }

    void wholeTextIsNotTruncated()
    {
        const TextPreview preview = readTextPreview(written(u"short.txt"_s, "short"), 1024);
        QCOMPARE(preview.text, u"short"_s);
        QVERIFY(!preview.truncated);
        // A missing file gives a non-empty error instead of empty text.
        QVERIFY(!readTextPreview(m_dir.filePath(u"missing.txt"_s), 1024).error.isEmpty());
    }

    void pictures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("failure");
        QTest::addColumn<QSize>("size");
        using Failure = ImagePreview::Failure;
        // 120 × 60 stored, turned upright by its EXIF orientation.
        QTest::newRow("turned") << previewFixture(u"rotated-exif6.jpg"_s) << int(Failure::None)
                                << QSize(60, 120);
        // Scaled down to the box.
        QTest::newRow("scaled") << previewFixture(u"picture.png"_s) << int(Failure::None) << QSize(256, 128);
        // Claims 30000 × 30000: refused from its header.
        QTest::newRow("absurd") << previewFixture(u"huge-dimensions.png"_s) << int(Failure::TooLarge)
                                << QSize(0, 0);
        QTest::newRow("not a picture")
            << previewFixture(u"note.txt"_s) << int(Failure::Unreadable) << QSize(0, 0);
    }

    void pictures()
    {
        QFETCH(QString, path);
        QFETCH(QSize, size);
        // The box is 256 pixels and the memory allowance is 256 MiB (256 << 20 bytes).
        const ImagePreview preview = readImagePreview(path, 256, qint64(256) << 20);
        QTEST(int(preview.failure), "failure");
        // A failed read leaves a null image, whose size is 0 × 0.
        QCOMPARE(preview.image.size(), size);
    }

    void pdfPages_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("failure");
        QTest::addColumn<int>("pageCount");
        using Failure = PdfPages::Failure;
        QTest::newRow("two pages") << previewFixture(u"two-pages.pdf"_s) << int(Failure::None) << 2;
        QTest::newRow("broken") << previewFixture(u"broken.pdf"_s) << int(Failure::Broken) << 0;
        QTest::newRow("password") << previewFixture(u"encrypted.pdf"_s) << int(Failure::Locked) << 0;
        // A file that does not exist is reported as Broken; there is no separate failure for it.
        QTest::newRow("missing") << m_dir.filePath(u"missing.pdf"_s) << int(Failure::Broken) << 0;
    }

    void pdfPages()
    {
        QFETCH(QString, path);
        QFETCH(int, pageCount);
        PdfPages::Failure failure = PdfPages::Failure::None;
        const std::shared_ptr<PdfPages> pages = PdfPages::open(path, &failure);
        QTEST(int(failure), "failure");
        // A null result counts as zero pages, so failed rows need no separate pointer check.
        QCOMPARE(pages ? pages->pageCount() : 0, pageCount);
    }

    void pageRenderingKeepsWithinItsPixelLimit()
    {
        // A null failure pointer is passed here, so open has to work without reporting its
        // failure.
        const std::shared_ptr<PdfPages> pages = PdfPages::open(previewFixture(u"two-pages.pdf"_s), nullptr);
        QVERIFY(pages);
        const QSizeF points = pages->pageSize(0);
        // A limit of 2^30 pixels is far above what scale 2 needs, so the page comes out at exactly
        // twice its size in points.
        const QImage normal = pages->render(0, 2.0, qint64(1) << 30);
        QCOMPARE(normal.size(), (points * 2.0).toSize());
        // A zoom that would ask for a huge bitmap is drawn at the largest scale within the limit.
        const qint64 limit = 100'000;
        const QImage capped = pages->render(0, 1000.0, limit);
        QVERIFY(!capped.isNull());
        QVERIFY(qint64(capped.width()) * capped.height() <= limit);
        // The capped image must use more than 90% of the allowance, so the scale is shrunk only as
        // far as the limit requires.
        QVERIFY(qint64(capped.width()) * capped.height() > limit * 9 / 10);
        // Page 5 is past the document's two pages and yields a null image.
        QVERIFY(pages->render(5, 1.0, limit).isNull());
    }
};

QTEST_GUILESS_MAIN(PreviewContentTest)
#include "tst_previewcontent.moc"
