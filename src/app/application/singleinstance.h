#pragma once

#include <QObject>
#include <QStringList>

class QLocalServer;

// One running application per user: the first start listens on a local socket named for the user;
// a later start hands its files and links over and ends.
class SingleInstance final : public QObject
{
    Q_OBJECT

public:
    explicit SingleInstance(QObject *parent = nullptr);
    ~SingleInstance() override;

    // The socket name for this user and session.
    static QString serverName();

    // Hands the arguments to a running application; true when one took them.
    static bool handOverToRunningInstance(const QStringList &arguments);
    // Starts listening; false when another process listens already.
    bool listen();

Q_SIGNALS:
    // A later start handed these over.
    void argumentsReceived(const QStringList &arguments);

private:
    void acceptConnection();

    QLocalServer *m_server = nullptr;
};
