#pragma once

#include "platform/scanner/scanerror.h"
#include "platform/scanner/scannerdevice.h"
#include "platform/scanner/scanoptions.h"

#include <QImage>
#include <QObject>

#include <atomic>
#include <memory>
#include <sane/sane.h>

class ScanPageSink;
class ScanPdfWriter;

// The scanner library's side of a scanner service. It lives on the scanner thread and keeps one
// device open; every request answers with one signal (a result or `failed`).
class SaneSession final : public QObject
{
    Q_OBJECT

public:
    using CancelFlag = std::shared_ptr<std::atomic_bool>;

    ~SaneSession() override;

    void listDevices();
    void openDevice(const QString &name);
    // Scans into a new PDF at `path`: one page, or from a feeder until it runs empty. The file is
    // removed again when the scan does not finish.
    void scan(const ScanSettings &settings, const QString &path, const CancelFlag &cancel);
    void preview(const ScanSettings &settings, const CancelFlag &cancel);

Q_SIGNALS:
    void devicesListed(const QList<ScannerDevice> &devices);
    void deviceOpened(const ScannerOptions &options);
    // Percent of the current page, from 0 to 100.
    void progress(int page, int percent);
    void scanFinished(const QString &path, int pages);
    void previewFinished(const QImage &image);
    void failed(const ScanError &error);

private:
    bool ensureOpen(const QString &name, ScanError *error);
    void close();
    ScannerOptions readOptions() const;
    bool apply(const ScanSettings &settings, ScanError *error);
    int currentResolution() const;
    bool scanPage(ScanPageSink &sink, int page, int resolution, const CancelFlag &cancel, ScanError *error);
    bool scanPages(ScanPageSink &sink, bool feeder, const CancelFlag &cancel, int *pages, ScanError *error);

    SANE_Handle m_handle = nullptr;
    QString m_device;
};
