#pragma once

#include "platform/scanner/scanerror.h"
#include "platform/scanner/scannerdevice.h"
#include "platform/scanner/scanoptions.h"

#include <QImage>
#include <QObject>

#include <atomic>
#include <memory>

class SaneSession;
class SaneThread;

// A window's access to scanners. Every request runs on the scanner thread, so a slow device
// search or a long scan never blocks the caller; answers arrive as signals on the caller's
// thread. One request runs at a time: a request made while another runs is refused (false).
// Destroying the service cancels what runs; a cancelled scan leaves no file behind.
class ScannerService final : public QObject
{
    Q_OBJECT

public:
    explicit ScannerService(QObject *parent = nullptr);
    ~ScannerService() override;

    bool isBusy() const { return m_busy; }

    bool listDevices();
    bool openDevice(const QString &name);
    bool scan(const ScanSettings &settings, const QString &path);
    bool preview(const ScanSettings &settings);
    void cancel();

Q_SIGNALS:
    // Only the devices that scan paper.
    void devicesListed(const QList<ScannerDevice> &devices);
    void deviceOpened(const ScannerOptions &options);
    void progress(int page, int percent);
    void scanFinished(const QString &path, int pages);
    void previewFinished(const QImage &image);
    void failed(const ScanError &error);
    // The service takes requests again.
    void idle();

private:
    bool start(std::function<void(SaneSession *, const std::shared_ptr<std::atomic_bool> &)> request);
    void finish();

    std::shared_ptr<SaneThread> m_thread;
    SaneSession *m_session = nullptr;
    std::shared_ptr<std::atomic_bool> m_cancel;
    bool m_busy = false;
};
