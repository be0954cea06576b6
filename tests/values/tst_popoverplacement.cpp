/*
 * Checks popoverPosition, which places a popover of a given size next to an anchor rectangle
 * within a 1000 × 800 screen. The rows cover centring below the anchor, flipping above it, pushing
 * it in from the side edges, and sizes too tall for either side or larger than the screen.
 */
#include "values/popoverplacement.h"

#include <QTest>

class PopoverPlacementTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placement_data()
    {
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("position");
        // The screen is 1000 × 800 at the origin.
        QTest::newRow("centred below") << QRect(400, 50, 40, 30) << QSize(200, 300) << QPoint(320, 80);
        // Below, it would reach 730 + 300 = 1030, past 800, so it goes above: 700 − 300 = 400.
        QTest::newRow("flipped above near the bottom")
            << QRect(400, 700, 40, 30) << QSize(200, 300) << QPoint(320, 400);
        // Below ends at exactly 500 + 300 = 800, the screen's bottom, which still counts as
        // fitting.
        QTest::newRow("just fits below") << QRect(400, 470, 40, 30) << QSize(200, 300) << QPoint(320, 500);
        // Centring gives x = 20 − 100 = −80, which is moved to 0.
        QTest::newRow("moved in from the left edge")
            << QRect(0, 50, 40, 30) << QSize(200, 100) << QPoint(0, 80);
        // Centring gives 890, and 890 + 200 passes 1000, so x becomes 1000 − 200 = 800.
        QTest::newRow("moved in from the right edge")
            << QRect(980, 50, 20, 30) << QSize(200, 100) << QPoint(800, 80);
        // No room either way: the side with more room, kept on the screen.
        QTest::newRow("taller than both sides, more room below")
            << QRect(400, 300, 40, 30) << QSize(200, 700) << QPoint(320, 100);
        // Room above is 500, below 270; above wins, and y = 500 − 700 = −200 is moved to 0.
        QTest::newRow("taller than both sides, more room above")
            << QRect(400, 500, 40, 30) << QSize(200, 700) << QPoint(320, 0);
        // Neither fits the screen, so both coordinates end at the top-left corner.
        QTest::newRow("larger than the screen") << QRect(400, 50, 40, 30) << QSize(1200, 900) << QPoint(0, 0);
    }
    void placement()
    {
        QFETCH(QRect, anchor);
        QFETCH(QSize, size);
        QFETCH(QPoint, position);
        QCOMPARE(popoverPosition(anchor, size, QRect(0, 0, 1000, 800)), position);
    }
};

QTEST_GUILESS_MAIN(PopoverPlacementTest)
#include "tst_popoverplacement.moc"
