#include <QTest>

class TestMd5 : public QObject
{
    Q_OBJECT
};

QTEST_GUILESS_MAIN(TestMd5)
#include "tst_md5.moc"
