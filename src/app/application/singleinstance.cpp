#include "app/application/singleinstance.h"

#include "platform/system/systemlog.h"
#include "shell/handover.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <memory>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int connectTimeoutMs = 2000;
// A running application that shows a modal alert still answers: the socket is served by its event
// loop, which modal dialogs keep running.
constexpr int answerTimeoutMs = 10000;
const QByteArray acknowledgement = QByteArrayLiteral("ok\n");

} // namespace

SingleInstance::SingleInstance(QObject *parent) : QObject(parent) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverName()
{
    // In the user's runtime folder, and named for the settings folder in use, so that a test with
    // its own home does not meet the user's running application.
    const QByteArray settings = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation).toUtf8();
    const QByteArray digest = QCryptographicHash::hash(settings, QCryptographicHash::Sha1).toHex().left(12);
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    const QString name = u"vellora-%1-%2"_s.arg(getuid()).arg(QString::fromLatin1(digest));
    return runtime.isEmpty() ? name : runtime + u'/' + name;
}

bool SingleInstance::handOverToRunningInstance(const QStringList &arguments)
{
    QLocalSocket socket;
    socket.connectToServer(serverName());
    if (!socket.waitForConnected(connectTimeoutMs))
        return false;
    const QByteArray message = handover::encode(arguments);
    const QByteArray framed = QByteArray::number(message.size()) + '\n' + message;
    socket.write(framed);
    if (!socket.waitForBytesWritten(connectTimeoutMs))
        return false;
    QByteArray answer;
    while (answer.size() < acknowledgement.size() && socket.waitForReadyRead(answerTimeoutMs))
        answer += socket.readAll();
    return answer.startsWith(acknowledgement);
}

bool SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
    if (m_server->listen(serverName()))
        return true;
    // A socket left behind by a start that crashed answers nobody: take its place.
    if (m_server->serverError() == QAbstractSocket::AddressInUseError) {
        QLocalSocket probe;
        probe.connectToServer(serverName());
        if (probe.waitForConnected(connectTimeoutMs))
            return false;
        QLocalServer::removeServer(serverName());
        if (m_server->listen(serverName()))
            return true;
    }
    qCWarning(velloraLog).noquote() << u"Cannot listen for later starts: %1"_s.arg(m_server->errorString());
    return false;
}

void SingleInstance::acceptConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A message is its length in decimal, a line feed, then the encoded arguments.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
            *buffer += socket->readAll();
            const qsizetype newline = buffer->indexOf('\n');
            if (newline < 0) {
                if (buffer->size() > 32)
                    socket->abort();
                return;
            }
            bool ok = false;
            const qsizetype length = buffer->left(newline).toLongLong(&ok);
            if (!ok || length < 0 || length > handover::maximumMessageSize) {
                socket->abort();
                return;
            }
            if (buffer->size() - newline - 1 < length)
                return;
            const std::optional<QStringList> arguments = handover::decode(buffer->mid(newline + 1, length));
            if (!arguments) {
                socket->abort();
                return;
            }
            socket->write(acknowledgement);
            socket->flush();
            Q_EMIT argumentsReceived(*arguments);
        });
    }
}
