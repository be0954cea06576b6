/*
 * Checks that previews, icons, the missing-file image and file kinds come out the same under the
 * QCoreApplication made by QTEST_GUILESS_MAIN as in tst_previews under a GUI application. The
 * expected sizes, sampled colours and reference icons repeat those of the GUI test.
 */
#include "platform/preview/filekind.h"
#include "platform/preview/previews.h"

#include "previewtestsupport.h"

#include <QGuiApplication>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace vellora::preview;

// The command-line tool has only a QCoreApplication: previews, icons and kinds must come out
// the same there.
class PreviewsWithoutGuiTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void preview_data();
    void preview();
    void icon_data();
    void icon();
    void missingFile();
    void fileKind();
};

void PreviewsWithoutGuiTest::initTestCase()
{
    QVERIFY(QCoreApplication::instance());
    // An instance must exist, but it must not be a GUI application.
    QVERIFY(!qobject_cast<QGuiApplication *>(QCoreApplication::instance()));
}

void PreviewsWithoutGuiTest::preview_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QColor>("top");

    // These are the same sizes the GUI test expects at ratio 1.
    QTest::newRow("pdf first page") << u"two-pages.pdf"_s << QSize(171, 256) << QColor(Qt::red);
    QTest::newRow("jpeg turned by EXIF") << u"rotated-exif6.jpg"_s << QSize(60, 120) << QColor(Qt::red);
    QTest::newRow("png") << u"picture.png"_s << QSize(256, 128) << QColor(0, 160, 0);
}

void PreviewsWithoutGuiTest::preview()
{
    QFETCH(QString, fixture);
    QFETCH(QSize, size);
    QFETCH(QColor, top);

    const QByteArray bytes = quickLookFromURL(previewFixture(fixture), 1);

    QVERIFY(isPng(bytes));
    const QImage image = decoded(bytes, "PNG");
    QCOMPARE(image.size(), size);
    // Samples the middle column a quarter of the way down, with a tolerance of 30.
    QVERIFY(near(image.pixel(image.width() / 2, image.height() / 4), top, 30));
}

void PreviewsWithoutGuiTest::icon_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("icon");

    QTest::newRow("text") << u"note.txt"_s << u"text-x-generic"_s;
    QTest::newRow("pdf") << u"two-pages.pdf"_s << u"x-office-document"_s;
    // A PDF that cannot be parsed still gets the document icon.
    QTest::newRow("broken pdf") << u"broken.pdf"_s << u"x-office-document"_s;
}

void PreviewsWithoutGuiTest::icon()
{
    QFETCH(QString, fixture);
    QFETCH(QString, icon);

    const QByteArray bytes = fileIconFromURL(previewFixture(fixture), 1);

    QVERIFY(isPng(bytes));
    QCOMPARE(maxPixelDifference(decoded(bytes, "PNG"), iconReference(adwaitaMimeIcon(icon), 256)), 0);
}

void PreviewsWithoutGuiTest::missingFile()
{
    // The name of a fixture that does not exist, used to get a missing-file path.
    const QString path = previewFixture(u"not-there.pdf"_s);

    const QByteArray preview = quickLookFromURL(path, 1);

    QVERIFY(isProgressiveJpeg(preview));
    QCOMPARE(decoded(preview, "JPEG").size(), QSize(256, 256));
    // For a missing file, the icon and the preview are the same bytes.
    QCOMPARE(fileIconFromURL(path, 1), preview);
}

void PreviewsWithoutGuiTest::fileKind()
{
    QCOMPARE(fileKindForFile(previewFixture(u"two-pages.pdf"_s)), u"PDF document"_s);
}

QTEST_GUILESS_MAIN(PreviewsWithoutGuiTest)
#include "tst_previewsnogui.moc"
