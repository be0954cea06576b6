/*
 * Checks addToRecentlyUsed against a recently-used XBEL list kept in a temporary directory. A
 * repeated call for the same file adds one bookmark whose single application entry counts the
 * calls, and bookmarks already in the list survive. A list that does not parse as an XBEL document
 * makes the call return false and leaves the file byte for byte as it was. Each test writes its
 * own list first, then reads it back through QDomDocument or as raw bytes.
 */
#include "platform/system/recentlyused.h"

#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;

class TestRecentlyUsed : public QObject
{
    Q_OBJECT

private:
    // Gives an empty array when the file cannot be opened, so a vanished list never matches
    // non-empty contents.
    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private Q_SLOTS:
    // Another application's entries stay; ours is made once and counted.
    void addsOnceAndKeepsOthers()
    {
        QTemporaryDir dir;
        const QString list = dir.filePath(u"recently-used.xbel"_s);
        QFile file(list);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<xbel version="1.0" xmlns:bookmark="http://www.freedesktop.org/standards/desktop-bookmarks">
  <bookmark href="file:///home/u/letter.odt" added="2026-01-01T00:00:00Z"/>
</xbel>
)");
        file.close();
        const QString archive = dir.filePath(u"Belege 2026.vlrdoc"_s);
        QVERIFY(addToRecentlyUsed(archive, u"vellora"_s, u"vellora %u"_s, list));
        // The second identical call must find the existing bookmark by its URL and raise its count
        // to 2, not add a third bookmark.
        QVERIFY(addToRecentlyUsed(archive, u"vellora"_s, u"vellora %u"_s, list));

        QDomDocument document;
        QVERIFY(document.setContent(read(list)));
        const QDomNodeList bookmarks = document.documentElement().elementsByTagName(u"bookmark"_s);
        QCOMPARE(bookmarks.size(), 2);
        QCOMPARE(bookmarks.at(0).toElement().attribute(u"href"_s), u"file:///home/u/letter.odt"_s);
        const QDomElement ours = bookmarks.at(1).toElement();
        // The href is the percent-encoded file URL, so the blank in the archive name appears as
        // %20.
        QCOMPARE(ours.attribute(u"href"_s), QString::fromUtf8(QUrl::fromLocalFile(archive).toEncoded()));
        const QDomNodeList applications = ours.elementsByTagName(u"bookmark:application"_s);
        QCOMPARE(applications.size(), 1);
        QCOMPARE(applications.at(0).toElement().attribute(u"count"_s), u"2"_s);
        // The command line is stored wrapped in single quotes.
        QCOMPARE(applications.at(0).toElement().attribute(u"exec"_s), u"'vellora %u'"_s);
    }

    // A list that cannot be read is somebody else's to mend: it stays as it is.
    void unreadableListStays_data()
    {
        QTest::addColumn<QByteArray>("contents");
        // The explicit length keeps the leading zero byte, which the plain C-string constructor
        // would stop at.
        QTest::newRow("not xml") << QByteArray("\x00\x01 garbage", 10);
        QTest::newRow("other root") << QByteArray("<html><body/></html>");
    }

    void unreadableListStays()
    {
        QFETCH(QByteArray, contents);
        QTemporaryDir dir;
        const QString list = dir.filePath(u"recently-used.xbel"_s);
        QFile file(list);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
        file.close();
        QVERIFY(!addToRecentlyUsed(dir.filePath(u"A.vlrdoc"_s), u"vellora"_s, u"vellora %u"_s, list));
        // The failed call must neither rewrite nor truncate the file.
        QCOMPARE(read(list), contents);
    }
};

QTEST_GUILESS_MAIN(TestRecentlyUsed)
#include "tst_recentlyused.moc"
