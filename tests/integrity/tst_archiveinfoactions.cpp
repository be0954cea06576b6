/*
 * Checks the archive-info actions that open the failure log and show an archive's folder, without
 * launching anything. init registers UrlCatcher as the handler for file URLs, so QDesktopServices
 * hands it each local URL, and cleanup removes the handler after each case. The cases compare the
 * exact URLs caught.
 */
#include "integrity/archiveinfoactions.h"
#include "platform/system/desktopservices.h"

#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Stands in for the desktop's handlers: keeps what it was handed.
class UrlCatcher final : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public Q_SLOTS:
    // Registered by name in init, so it must stay a slot taking a QUrl for QDesktopServices to
    // call it.
    void open(const QUrl &url) { urls.append(url); }
};

} // namespace

class TestArchiveInfoActions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Cleared before each case, so URLs from earlier cases are not counted.
        m_catcher.urls.clear();
        // The handler for file locations replaces the desktop's own: nothing is really opened.
        QDesktopServices::setUrlHandler(u"file"_s, &m_catcher, "open");
    }
    void cleanup() { QDesktopServices::unsetUrlHandler(u"file"_s); }

    void failLogOpensTheLogFile()
    {
        SystemDesktopServices desktop;
        QVERIFY(openFailLog(desktop));
        // The log file's location is fixed under the home folder's Documents.
        QCOMPARE(m_catcher.urls, QList<QUrl>{QUrl::fromLocalFile(QDir::homePath() +
                                                                 u"/Documents/Vellora_Integrity_Log.txt"_s)});
    }

    void pathShowsTheFolderHoldingThePackage()
    {
        SystemDesktopServices desktop;
        QVERIFY(openPath(desktop, u"/srv/archives/Firma 2026.vlrdoc"_s));
        // The parent folder, not the package itself.
        QCOMPARE(m_catcher.urls, QList<QUrl>{QUrl::fromLocalFile(u"/srv/archives"_s)});
    }

    void neverSavedArchiveHasNoPathToShow()
    {
        SystemDesktopServices desktop;
        // An empty path returns false and opens nothing.
        QVERIFY(!openPath(desktop, QString()));
        QVERIFY(m_catcher.urls.isEmpty());
    }

private:
    UrlCatcher m_catcher;
};

QTEST_MAIN(TestArchiveInfoActions)
#include "tst_archiveinfoactions.moc"
