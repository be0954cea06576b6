#include "icons/appresources.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The one grey every bundled action icon is drawn in: it reads on light and dark palettes.
const QColor actionGrey(0x5f, 0x63, 0x68);

QImage rendered(const QString &path, int size)
{
    QImageReader reader(path);
    reader.setScaledSize(QSize(size, size));
    return reader.read().convertToFormat(QImage::Format_ARGB32);
}

// Overlapping anti-aliased edges may round a channel by a step or two.
bool isActionGrey(QRgb pixel)
{
    return qAbs(qRed(pixel) - actionGrey.red()) <= 2 && qAbs(qGreen(pixel) - actionGrey.green()) <= 2 &&
           qAbs(qBlue(pixel) - actionGrey.blue()) <= 2;
}

int coveredPixels(const QImage &image)
{
    int covered = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            covered += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
    return covered;
}

} // namespace

class TestAppResources : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { initAppResources(); }

    void actionIcon_data();
    void actionIcon();
    void applicationIcon();
};

void TestAppResources::actionIcon_data()
{
    QTest::addColumn<QString>("name");
    // Every freedesktop icon name the window asks the theme for, with a bundled fall-back.
    const char *const names[] = {
        "document-new",
        "document-open",
        "document-save",
        "document-save-as",
        "window-close",
        "application-exit",
        "folder-new",
        "folder-open",
        "list-add",
        "list-remove",
        "edit-delete",
        "document-edit",
        "document-export",
        "document-import",
        "edit-copy",
        "view-preview",
        "edit-find",
        "view-sort-ascending",
        "view-sort-descending",
        "dialog-information",
        "scanner",
        "preferences-system",
        "help-contents",
        "help-about",
        "go-up",
        "go-down",
        "document-properties",
        "emblem-locked",
        "process-stop",
    };
    for (const char *name : names)
        QTest::newRow(name) << QString::fromLatin1(name);
}

// Each fall-back exists, renders at the sizes menus and toolbars use (1× and 2×), draws
// something, and uses only the neutral grey, so that it reads in light and dark palettes.
void TestAppResources::actionIcon()
{
    QFETCH(QString, name);
    const QString path = u":/icons/actions/"_s + name + u".svg"_s;
    QVERIFY2(QFile::exists(path), qPrintable(path));

    for (const int size : {16, 32}) {
        const QImage image = rendered(path, size);
        QCOMPARE(image.size(), QSize(size, size));
        QVERIFY2(coveredPixels(image) >= size * size / 20, "the icon is (almost) empty");
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const QRgb pixel = image.pixel(x, y);
                if (qAlpha(pixel) == 255 && !isActionGrey(pixel))
                    QFAIL(qPrintable(
                        u"pixel %1,%2 at %3 px is %4"_s.arg(x).arg(y).arg(size).arg(QColor(pixel).name())));
            }
        }
    }
}

void TestAppResources::applicationIcon()
{
    const QString path = u":/icons/app/vellora.svg"_s;
    QVERIFY(QFile::exists(path));
    const QImage image = rendered(path, 48);
    QCOMPARE(image.size(), QSize(48, 48));
    QVERIFY(coveredPixels(image) > 48 * 48 / 3);
}

QTEST_MAIN(TestAppResources)
#include "tst_appresources.moc"
