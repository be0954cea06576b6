/*
 * Checks the text objectDescription gives for QVariant values of several kinds, from an empty
 * variant to a Date and a string list, each compared with an exact string.
 */
#include "values/date.h"
#include "values/objectdescription.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestObjectDescription : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void description_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");

        // An invalid QVariant gives the literal "(null)" and not an empty string; the empty-text
        // row below keeps the two cases apart.
        QTest::newRow("absent") << QVariant() << u"(null)"_s;
        QTest::newRow("text") << QVariant(u"Beleg"_s) << u"Beleg"_s;
        QTest::newRow("empty text") << QVariant(u""_s) << u""_s;
        QTest::newRow("integer") << QVariant(qint64(1024)) << u"1024"_s;
        // A real with no fraction prints like an integer, with no ".0".
        QTest::newRow("whole real") << QVariant(1024.0) << u"1024"_s;
        QTest::newRow("real with a fraction") << QVariant(0.1) << u"0.1"_s;
        // A boolean prints as the digit 1, not as "true".
        QTest::newRow("boolean") << QVariant(true) << u"1"_s;
        // Dates print in UTC with an explicit +0000 offset, so the text does not depend on the
        // process time zone.
        QTest::newRow("date") << QVariant::fromValue(Date(1210536312.0)) << u"2039-05-12 20:05:12 +0000"_s;
        // List items are joined with a comma and a space.
        QTest::newRow("list") << QVariant(QStringList{u"a"_s, u"b"_s}) << u"a, b"_s;
    }

    void description()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QCOMPARE(objectDescription(value), text);
    }
};

QTEST_GUILESS_MAIN(TestObjectDescription)
#include "tst_objectdescription.moc"
