#pragma once

#include "platform/scanner/scanerror.h"
#include "platform/scanner/scannerdevice.h"
#include "platform/scanner/scanoptions.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class ScannerService;

// The scanner window of one archive window: pick a scanner and its settings, look at a preview,
// scan one page (or every page in the feeder) into one PDF, and hand the file to the archive.
// Closing only hides it; it lives as long as its archive window, and a scan still running when
// that closes is cancelled.
class ScannerWindow final : public QWidget
{
    Q_OBJECT

public:
    // `handOver` receives each finished scan's file; the archive takes it from there.
    ScannerWindow(QWidget &archiveWindow, std::function<void(const QString &path)> handOver);
    ~ScannerWindow() override;

    // Shows the window for a new scan: heading, an untitled document, the device search again.
    void open(const QString &heading);

    ScannerService &service() const { return *m_service; }

protected:
    void closeEvent(QCloseEvent *event) override;
    // Return scans, as the button drawn as the default promises; a plain window has no default
    // button of its own.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void searchDevices();
    void showDevices(const QList<ScannerDevice> &devices);
    void openSelectedDevice();
    void showOptions(const ScannerOptions &options);
    void fillPageSizes(const QSizeF &maximumArea);
    ScanSettings chosenSettings() const;
    void startScan();
    void startPreview();
    void scanFinished(const QString &path);
    void showFailure(const ScanError &error);
    void showStatus(const QString &text);
    void updateControls();

    QWidget &m_archiveWindow;
    std::function<void(const QString &)> m_handOver;
    ScannerService *m_service = nullptr;
    QLabel *m_heading = nullptr;
    QComboBox *m_devices = nullptr;
    QPushButton *m_searchButton = nullptr;
    QComboBox *m_resolution = nullptr;
    QComboBox *m_mode = nullptr;
    QComboBox *m_depth = nullptr;
    QComboBox *m_pageSize = nullptr;
    QComboBox *m_source = nullptr;
    QLineEdit *m_documentTitle = nullptr;
    QLabel *m_preview = nullptr;
    QLabel *m_status = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_previewButton = nullptr;
    QPushButton *m_scanButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QPushButton *m_closeButton = nullptr;
    bool m_scanning = false;
    bool m_hasDevice = false;
};
