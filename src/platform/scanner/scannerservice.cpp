/*
 * Bridges callers to a SaneSession that runs on the shared scanner thread. Each public request
 * wraps a session call in a lambda and queues it to the session. Each session answer comes back as
 * a queued signal, which clears the busy flag and emits idle before the answer is re-emitted.
 * Every request gets a fresh cancel flag that is shared with it, so cancel() reaches the running
 * request from the caller's thread. The thread is held by a shared pointer and stays up while any
 * service holds it.
 */
#include "platform/scanner/scannerservice.h"

#include "platform/scanner/sanesession.h"
#include "platform/scanner/sanethread.h"

ScannerService::ScannerService(QObject *parent)
    : QObject(parent), m_thread(SaneThread::acquire()), m_session(new SaneSession)
{
    // Once moved, the queued request lambdas and the session's slots run on the scanner thread,
    // and the connections below deliver answers back on this object's thread.
    m_session->moveToThread(m_thread.get());
    connect(m_session, &SaneSession::devicesListed, this, [this](const QList<ScannerDevice> &devices) {
        finish();
        Q_EMIT devicesListed(scannersAmong(devices));
    });
    connect(m_session, &SaneSession::deviceOpened, this, [this](const ScannerOptions &options) {
        finish();
        Q_EMIT deviceOpened(options);
    });
    // Progress does not end a request, so it is forwarded without finish() and the service stays
    // busy.
    connect(m_session, &SaneSession::progress, this, &ScannerService::progress);
    connect(m_session, &SaneSession::scanFinished, this, [this](const QString &path, int pages) {
        finish();
        Q_EMIT scanFinished(path, pages);
    });
    connect(m_session, &SaneSession::previewFinished, this, [this](const QImage &image) {
        finish();
        Q_EMIT previewFinished(image);
    });
    connect(m_session, &SaneSession::failed, this, [this](const ScanError &error) {
        finish();
        Q_EMIT failed(error);
    });
}

ScannerService::~ScannerService()
{
    cancel();
    // The session ends on its own thread once the request it runs has stopped.
    m_session->disconnect(this);
    m_session->deleteLater();
}

void ScannerService::finish()
{
    m_busy = false;
    Q_EMIT idle();
}

bool ScannerService::start(
    std::function<void(SaneSession *, const std::shared_ptr<std::atomic_bool> &)> request)
{
    if (m_busy)
        return false;
    m_busy = true;
    // A new flag per request means a cancel aimed at an earlier request cannot stop this one.
    m_cancel = std::make_shared<std::atomic_bool>(false);
    // The lambda holds its own copies of the session pointer and the flag, so the request still
    // sees the flag after a later start() replaces m_cancel.
    QMetaObject::invokeMethod(
        m_session,
        [session = m_session, cancel = m_cancel, request = std::move(request)] { request(session, cancel); },
        Qt::QueuedConnection);
    return true;
}

bool ScannerService::listDevices()
{
    return start([](SaneSession *session, const auto &) { session->listDevices(); });
}

bool ScannerService::openDevice(const QString &name)
{
    return start([name](SaneSession *session, const auto &) { session->openDevice(name); });
}

bool ScannerService::scan(const ScanSettings &settings, const QString &path)
{
    return start([settings, path](SaneSession *session, const auto &cancel) {
        session->scan(settings, path, cancel);
    });
}

bool ScannerService::preview(const ScanSettings &settings)
{
    return start(
        [settings](SaneSession *session, const auto &cancel) { session->preview(settings, cancel); });
}

void ScannerService::cancel()
{
    if (m_cancel)
        m_cancel->store(true);
}
