/*
 * Checks that the application runs as a single instance. The built application is started as
 * separate off-screen processes, all sharing one throw-away home through environment(). A second
 * start has to hand its argument to the running one and exit with 0, and the running one must then
 * list the archive as recent. The test process sets the same config folder and application names,
 * so SingleInstance::serverName() resolves to the socket the child processes use. A SingleInstance
 * server inside the test then has to drop malformed messages and still accept a real hand-over.
 */
#include "app/application/singleinstance.h"
#include "model/velloracontainer.h"
#include "package/document.h"

#include <QFuture>
#include <QLocalSocket>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent>

using namespace Qt::StringLiterals;

// Starts of the real application off screen, all with one throw-away home.
class TestSingleInstance : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;

    // HOME and both XDG folders point into m_home, so the children's settings and recent list are
    // written there. The offscreen platform lets the application start without a display.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"HOME"_s, m_home.path());
        environment.insert(u"XDG_CONFIG_HOME"_s, m_home.filePath(u".config"_s));
        environment.insert(u"XDG_DATA_HOME"_s, m_home.filePath(u".local/share"_s));
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        environment.insert(u"VELLORA_TIME_SCALE"_s, u"0.01"_s);
        return environment;
    }

    QStringList recentArchives() const
    {
        // The recent list is read straight from the INI file the application writes under the
        // throw-away config folder.
        QSettings settings(m_home.filePath(u".config/Halvyn/Vellora.conf"_s), QSettings::IniFormat);
        return settings.value(u"recentArchives"_s).toStringList();
    }

    bool listening() const
    {
        QLocalSocket socket;
        socket.connectToServer(SingleInstance::serverName());
        // Only 100 ms per attempt; the callers repeat it with QTRY until the first start is
        // listening.
        return socket.waitForConnected(100);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // The name of the running application's socket depends on the settings folder.
        qputenv("XDG_CONFIG_HOME", m_home.filePath(u".config"_s).toUtf8());
        QCoreApplication::setOrganizationName(u"Halvyn"_s);
        // These names take part, together with the config folder, in the server name the children
        // use.
        QCoreApplication::setApplicationName(u"Vellora"_s);
    }

    void aSecondStartHandsOverAndEnds()
    {
        const QString archive = m_home.filePath(u"Belege.vlrdoc"_s);
        {
            Document document;
            document.windowControllerDidLoadNib(nullptr);
            QString error;
            QVERIFY2(document.saveToURL(archive, &error), qPrintable(error));
        }

        QProcess first;
        first.setProcessEnvironment(environment());
        first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        first.start(QStringLiteral(VELLORA_APPLICATION), {});
        QVERIFY(first.waitForStarted());
        // The second start may only be launched once the first is listening; otherwise it could
        // become the running instance itself.
        QTRY_VERIFY_WITH_TIMEOUT(listening(), 20000);

        QProcess second;
        second.setProcessEnvironment(environment());
        // The argument is relative to this folder, yet the recent list must hold the absolute
        // path, so the hand-over resolves it before passing it on.
        second.setWorkingDirectory(m_home.path());
        second.start(QStringLiteral(VELLORA_APPLICATION), {u"Belege.vlrdoc"_s});
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        // The running application opened what the second start was given.
        QTRY_COMPARE_WITH_TIMEOUT(recentArchives(), QStringList{archive}, 20000);

        QProcess link;
        link.setProcessEnvironment(environment());
        // The query holds an invalid percent escape. The start must still end with 0 and must
        // leave the first instance running.
        link.start(QStringLiteral(VELLORA_APPLICATION), {u"vellora://preferences?x=%ZZ"_s});
        QVERIFY(link.waitForFinished(20000));
        QCOMPARE(link.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);

        // The first instance never quits on its own, so it is killed.
        first.kill();
        QVERIFY(first.waitForFinished(10000));
    }

    void garbageOnTheSocketIsRefused()
    {
        SingleInstance instance;
        QVERIFY(instance.listen());
        int received = 0;
        connect(&instance, &SingleInstance::argumentsReceived, this, [&] { ++received; });
        // Each message is malformed in another way. Each one has to make the server close the
        // connection, and none may emit argumentsReceived.
        for (const QByteArray &message : {QByteArray("not a number\n"), QByteArray("999999999999\n"),
                                          QByteArray("5\n{\"x\"}"), QByteArray(100, 'x')}) {
            QLocalSocket socket;
            socket.connectToServer(SingleInstance::serverName());
            QVERIFY(socket.waitForConnected(2000));
            socket.write(message);
            QVERIFY(socket.waitForBytesWritten(2000));
            QTRY_COMPARE(socket.state(), QLocalSocket::UnconnectedState);
        }
        QCOMPARE(received, 0);
        // The hand-over waits for the answer, which this thread's event loop gives.
        QFuture<bool> handedOver =
            QtConcurrent::run([] { return SingleInstance::handOverToRunningInstance({u"/a.vlrdoc"_s}); });
        QTRY_VERIFY(handedOver.isFinished());
        QVERIFY(handedOver.result());
        // The valid hand-over is emitted exactly once, after all the refused ones.
        QTRY_COMPARE(received, 1);
    }
};

QTEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
