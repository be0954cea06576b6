/*
 * Checks welcomeTiming and randomWelcomeTiming. A phase's duration is its base plus 1 / (k +
 * 0.23), and its tick interval is a hundredth of that duration. The random variant is sampled 2000
 * times from a fixed seed. It must stay between about 1.12 and an upper bound that is one higher
 * once set-up is done.
 */
#include "shell/welcometiming.h"

#include <QRandomGenerator>
#include <QTest>

class TestWelcomeTiming : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void durationFormula()
    {
        // base + 1 / (k + 0.23): the shortest and longest phases of each base.
        QCOMPARE(welcomeTiming(1, 8).duration.count(), 1.0 + 1.0 / 8.23);
        QCOMPARE(welcomeTiming(1, 0).duration.count(), 1.0 + 1.0 / 0.23);
        QCOMPARE(welcomeTiming(2, 0).duration.count(), 2.0 + 1.0 / 0.23);
        // For base 2 and k 3, the duration is 2 + 0.3096 ≈ 2.3096, so each tick is about 0.0231.
        QCOMPARE(welcomeTiming(2, 3).tickInterval.count(), (2.0 + 1.0 / 3.23) / 100.0);
    }

    void randomPhaseStaysWithinItsRange_data()
    {
        QTest::addColumn<bool>("setupDone");
        QTest::addColumn<double>("longest");
        QTest::newRow("set-up not done") << false << 5.35;
        QTest::newRow("set-up done") << true << 6.35;
    }

    void randomPhaseStaysWithinItsRange()
    {
        QFETCH(bool, setupDone);
        QFETCH(double, longest);
        // A fixed seed makes the 2000 draws identical on every run, so the bound checks always see
        // the same values.
        QRandomGenerator random(42);
        double shortest = 100;
        double seenLongest = 0;
        for (int i = 0; i < 2000; ++i) {
            const double d = randomWelcomeTiming(setupDone, random).duration.count();
            shortest = std::min(shortest, d);
            seenLongest = std::max(seenLongest, d);
        }
        // The window from 1.12 to 1.13 brackets 1 + 1 / 8.23 ≈ 1.1215, the shortest phase of base
        // 1.
        QVERIFY(shortest >= 1.12);
        QVERIFY(shortest < 1.13);
        // The longest draw must come within 0.01 of its bound. 5.35 sits just above 1 + 1 / 0.23 ≈
        // 5.348, and 6.35 just above the same value with base 2.
        QVERIFY(seenLongest <= longest);
        QVERIFY(seenLongest > longest - 0.01);
    }
};

QTEST_GUILESS_MAIN(TestWelcomeTiming)
#include "tst_welcometiming.moc"
