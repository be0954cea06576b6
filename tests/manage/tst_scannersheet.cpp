/*
 * Checks how scannersheet turns a scan title into a PDF path in the download folder, and how that
 * folder comes from the IK_Scanner_downloadURL setting. Tests may create ~/Pictures, ~/Scans and
 * the setting. The cleanup step removes all three after each test, so no test sees files or a
 * folder left by another.
 */
#include "localize/localizedstring.h"
#include "manage/scannersheet.h"
#include "platform/system/usersettings.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

class TestScannerSheet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        QDir(QDir::home().filePath(u"Pictures"_s)).removeRecursively();
        QDir(QDir::home().filePath(u"Scans"_s)).removeRecursively();
        userSettings()->remove(u"IK_Scanner_downloadURL"_s);
    }

    void scanNamesComeFromTheTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("name");
        QTest::newRow("title") << u"Stromrechnung"_s << QStringList() << u"Stromrechnung.pdf"_s;
        QTest::newRow("taken") << u"Beleg"_s << QStringList{u"Beleg.pdf"_s} << u"Beleg 2.pdf"_s;
        QTest::newRow("taken twice") << u"Beleg"_s << QStringList{u"Beleg.pdf"_s, u"Beleg 2.pdf"_s}
                                     << u"Beleg 3.pdf"_s;
        QTest::newRow("slash") << u"Miete 03/2026"_s << QStringList() << u"Miete 03-2026.pdf"_s;
        QTest::newRow("leading dots") << u" ..versteckt "_s << QStringList() << u"versteckt.pdf"_s;
        QTest::newRow("blank") << u"   "_s << QStringList() << localizedString(u"Untitled"_s) + u".pdf"_s;
        // The expected names fit this rule: slashes become dashes, and leading spaces and dots are
        // dropped. For example, "../../etc/passwd" gives "..-..-etc-passwd", and dropping its
        // leading dots leaves "-..-etc-passwd".
        QTest::newRow("parent folder") << u"../../etc/passwd"_s << QStringList() << u"-..-etc-passwd.pdf"_s;
    }

    void scanNamesComeFromTheTitle()
    {
        QFETCH(QString, title);
        QFETCH(QStringList, existing);
        QFETCH(QString, name);
        // This first points the folder setting at ~/Pictures, as the last test shows, so the
        // expected path is built from that folder.
        scannersheet::rememberDownloadFolder();
        const QDir pictures(QDir::home().filePath(u"Pictures"_s));
        QVERIFY(QDir().mkpath(pictures.path()));
        for (const QString &file : existing) {
            QFile taken(pictures.filePath(file));
            // Opening the file for writing creates it empty, and that is enough to make its name
            // taken.
            QVERIFY(taken.open(QIODevice::WriteOnly));
        }
        QCOMPARE(scannersheet::newScanPath(title), pictures.filePath(name));
    }

    void theFolderSettingIsFollowed()
    {
        userSettings()->setValue(u"IK_Scanner_downloadURL"_s, u"~/Scans"_s);
        const QString path = scannersheet::newScanPath(u"Beleg"_s);
        QCOMPARE(path, QDir::home().filePath(u"Scans/Beleg.pdf"_s));
        // newScanPath creates the configured folder when it is missing.
        QVERIFY(QDir(QDir::home().filePath(u"Scans"_s)).exists());
        // Each opening points it back at the pictures.
        scannersheet::rememberDownloadFolder();
        QCOMPARE(userSettings()->value(u"IK_Scanner_downloadURL"_s).toString(), u"~/Pictures"_s);
    }
};

QTEST_GUILESS_MAIN(TestScannerSheet)
#include "tst_scannersheet.moc"
