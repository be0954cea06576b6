/*
 * Builds and runs the scanner window: a form of device and setting choices, a preview picture, a
 * status line, a progress bar and buttons, all fed by a ScannerService the window owns. Work goes
 * as requests and answering signals: open() starts a device search, devicesListed fills the device
 * list and opens one device, deviceOpened fills the setting choices, and a preview or scan ends in
 * previewFinished, scanFinished or failed, with idle clearing the busy state. updateControls()
 * derives every control's enabled state from the service's busy flag, m_hasDevice and m_scanning,
 * so it runs after each step that changes them. Settings of a successful scan are saved and
 * restored the next time the same device is opened.
 */
#include "app/scanner/scannerwindow.h"

#include "app/common/widgetlocalization.h"
#include "app/popovers/helpbutton.h"
#include "localize/localizedstring.h"
#include "manage/scannersheet.h"
#include "platform/scanner/scannerservice.h"
#include "platform/scanner/scansettingsstore.h"
#include "platform/system/systemlog.h"
#include "platform/system/usersettings.h"
#include "values/helptext.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// One offered paper size: the dictionary key of its name and its size in millimetres, where an
// empty size stands for the device's whole area.
struct PageSize
{
    QStringView base;
    QSizeF millimetres;
};

// Paper sizes offered where the device's area holds them; the empty size is the whole area.
constexpr PageSize pageSizes[] = {
    {localizationKey(u"SCANNER_PAGE_A4"), QSizeF(210, 297)},
    {localizationKey(u"SCANNER_PAGE_A5"), QSizeF(148, 210)},
    {localizationKey(u"SCANNER_PAGE_LETTER"), QSizeF(215.9, 279.4)},
    {localizationKey(u"SCANNER_PAGE_LEGAL"), QSizeF(215.9, 355.6)},
    {localizationKey(u"SCANNER_PAGE_WHOLE_AREA"), QSizeF()},
};

// Maps a scan error kind to the dictionary key of its status text; Unsupported and InvalidSetting
// share one text, and Other, like any value the switch does not list, falls through to the generic
// text after it.
QString errorTextBase(ScanErrorKind kind)
{
    switch (kind) {
    case ScanErrorKind::Cancelled:
        return u"SCANNER_ERROR_CANCELLED"_s;
    case ScanErrorKind::Jammed:
        return u"SCANNER_ERROR_JAMMED"_s;
    case ScanErrorKind::NoDocuments:
        return u"SCANNER_ERROR_NO_PAPER"_s;
    case ScanErrorKind::CoverOpen:
        return u"SCANNER_ERROR_COVER_OPEN"_s;
    case ScanErrorKind::DeviceBusy:
        return u"SCANNER_ERROR_BUSY"_s;
    case ScanErrorKind::DeviceGone:
        return u"SCANNER_ERROR_GONE"_s;
    case ScanErrorKind::AccessDenied:
        return u"SCANNER_ERROR_PERMISSION"_s;
    case ScanErrorKind::IoError:
        return u"SCANNER_ERROR_IO"_s;
    case ScanErrorKind::NoMemory:
        return u"SCANNER_ERROR_MEMORY"_s;
    case ScanErrorKind::Unsupported:
    case ScanErrorKind::InvalidSetting:
        return u"SCANNER_ERROR_SETTING"_s;
    case ScanErrorKind::WriteFailed:
        return u"SCANNER_ERROR_WRITE"_s;
    case ScanErrorKind::Other:
        break;
    }
    return u"SCANNER_ERROR_OTHER"_s;
}

// Creates an empty choice box owned by `parent`, with an object name so it can be found with
// findChild.
QComboBox *newChoice(QWidget *parent, const QString &name)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    return box;
}

// Selects the entry whose data is `value`, else keeps the current one.
void selectData(QComboBox *box, const QVariant &value)
{
    // findData gives -1 when no entry holds the value, for instance a saved device that is no
    // longer listed, and then the current index stays as it was.
    const int index = box->findData(value);
    if (index >= 0)
        box->setCurrentIndex(index);
}

} // namespace

// Qt::Window makes this a separate top-level window while it stays a child of the archive window,
// so it and its service are deleted with that window.
ScannerWindow::ScannerWindow(QWidget &archiveWindow, std::function<void(const QString &)> handOver)
    : QWidget(&archiveWindow, Qt::Window)
    , m_archiveWindow(archiveWindow)
    , m_handOver(std::move(handOver))
    , m_service(new ScannerService(this))
{
    setObjectName(u"scannerWindow"_s);
    auto *layout = new QVBoxLayout(this);
    m_heading = new QLabel(this);
    m_heading->setObjectName(u"scannerHeading"_s);
    QFont bold = m_heading->font();
    bold.setBold(true);
    m_heading->setFont(bold);
    layout->addWidget(m_heading);

    auto *columns = new QHBoxLayout;
    layout->addLayout(columns, 1);
    auto *form = new QFormLayout;
    columns->addLayout(form);
    // Each row's label is localized and made the field's buddy, so the label's shortcut moves
    // focus into the field.
    auto addRow = [this, form](QWidget *field, QStringView labelBase) {
        auto *label = new QLabel(this);
        widgetlocalization::localize(*label, labelBase);
        label->setBuddy(field);
        form->addRow(label, field);
    };

    auto *deviceRow = new QHBoxLayout;
    m_devices = newChoice(this, u"scannerDevices"_s);
    // Scanner names are long: maker, model and the library's device name.
    m_devices->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // With this size policy the box is as wide as 28 characters plus an icon, so a long scanner
    // name does not widen the whole window.
    m_devices->setMinimumContentsLength(28);
    m_searchButton = new QPushButton(this);
    m_searchButton->setObjectName(u"scannerSearchButton"_s);
    widgetlocalization::localize(*m_searchButton, localizationKey(u"SCANNER_SEARCH_AGAIN"));
    deviceRow->addWidget(m_devices, 1);
    deviceRow->addWidget(m_searchButton);
    auto *deviceLabel = new QLabel(this);
    widgetlocalization::localize(*deviceLabel, localizationKey(u"SCANNER_DEVICE_LABEL"));
    deviceLabel->setBuddy(m_devices);
    // The device row is a layout rather than a widget, so the buddy is set on the combo box itself
    // before the row is added.
    form->addRow(deviceLabel, deviceRow);

    m_source = newChoice(this, u"scannerSource"_s);
    addRow(m_source, localizationKey(u"SCANNER_SOURCE_LABEL"));
    m_mode = newChoice(this, u"scannerMode"_s);
    addRow(m_mode, localizationKey(u"SCANNER_MODE_LABEL"));
    m_depth = newChoice(this, u"scannerDepth"_s);
    addRow(m_depth, localizationKey(u"SCANNER_DEPTH_LABEL"));
    m_resolution = newChoice(this, u"scannerResolution"_s);
    addRow(m_resolution, localizationKey(u"SCANNER_RESOLUTION_LABEL"));
    m_pageSize = newChoice(this, u"scannerPageSize"_s);
    addRow(m_pageSize, localizationKey(u"SCANNER_PAGE_SIZE_LABEL"));
    m_documentTitle = new QLineEdit(this);
    m_documentTitle->setObjectName(u"scannerDocumentTitle"_s);
    addRow(m_documentTitle, localizationKey(u"SCANNER_DOCUMENT_LABEL"));

    m_preview = new QLabel(this);
    m_preview->setObjectName(u"scannerPreview"_s);
    // 210 by 297 pixels is one pixel per millimetre of an A4 page, the first paper size offered.
    m_preview->setFixedSize(210, 297);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setFrameShape(QFrame::StyledPanel);
    columns->addWidget(m_preview);

    m_status = new QLabel(this);
    m_status->setObjectName(u"scannerStatus"_s);
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_status);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(u"scannerProgress"_s);
    // The bar shows the percent the service reports; updateControls shows it only while m_scanning
    // is set.
    m_progress->setRange(0, 100);
    m_progress->setVisible(false);
    layout->addWidget(m_progress);

    auto *buttons = new QDialogButtonBox(this);
    m_previewButton = buttons->addButton(QString(), QDialogButtonBox::ActionRole);
    m_previewButton->setObjectName(u"scannerPreviewButton"_s);
    widgetlocalization::localize(*m_previewButton, localizationKey(u"overviewControlLabel"));
    m_cancelButton = buttons->addButton(QString(), QDialogButtonBox::RejectRole);
    m_cancelButton->setObjectName(u"scannerCancelButton"_s);
    widgetlocalization::localize(*m_cancelButton, localizationKey(u"Cancel"));
    m_closeButton = buttons->addButton(QString(), QDialogButtonBox::DestructiveRole);
    m_closeButton->setObjectName(u"scannerCloseButton"_s);
    widgetlocalization::localize(*m_closeButton, localizationKey(u"SCANNER_CLOSE"));
    m_scanButton = buttons->addButton(QString(), QDialogButtonBox::AcceptRole);
    m_scanButton->setObjectName(u"scannerScanButton"_s);
    // This only draws the scan button as the default; keyPressEvent is what turns Return into a
    // click.
    m_scanButton->setDefault(true);
    widgetlocalization::localize(*m_scanButton, localizationKey(u"scanControlLabel"));
    buttons->addButton(new HelpButton(ScannerHelpTag, this), QDialogButtonBox::HelpRole);
    layout->addWidget(buttons);

    connect(m_searchButton, &QPushButton::clicked, this, &ScannerWindow::searchDevices);
    connect(m_devices, &QComboBox::activated, this, &ScannerWindow::openSelectedDevice);
    connect(m_previewButton, &QPushButton::clicked, this, &ScannerWindow::startPreview);
    connect(m_scanButton, &QPushButton::clicked, this, &ScannerWindow::startScan);
    // Cancel goes straight to the service; the window's own state is reset only when the service
    // then sends idle.
    connect(m_cancelButton, &QPushButton::clicked, m_service, &ScannerService::cancel);
    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::close);

    connect(m_service, &ScannerService::devicesListed, this, &ScannerWindow::showDevices);
    connect(m_service, &ScannerService::deviceOpened, this, &ScannerWindow::showOptions);
    // The status names the page being scanned and the bar its percent, both as reported by the
    // service.
    connect(m_service, &ScannerService::progress, this, [this](int page, int percent) {
        m_progress->setValue(percent);
        showStatus(localizedString(u"SCANNER_SCANNING_PAGE"_s).arg(page));
    });
    connect(m_service, &ScannerService::scanFinished, this, &ScannerWindow::scanFinished);
    // The preview is scaled into the label's inside area keeping its aspect ratio, so an image of
    // any resolution fits the frame.
    connect(m_service, &ScannerService::previewFinished, this, [this](const QImage &image) {
        m_preview->setPixmap(QPixmap::fromImage(
            image.scaled(m_preview->contentsRect().size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        showStatus({});
    });
    connect(m_service, &ScannerService::failed, this, &ScannerWindow::showFailure);
    // This is the only place m_scanning goes back to false, after a preview or scan ends in any
    // way.
    connect(m_service, &ScannerService::idle, this, [this] {
        m_scanning = false;
        updateControls();
    });
    // At first there is no device, so only the device list and the search button can be enabled,
    // and only if the service is idle.
    updateControls();
}

ScannerWindow::~ScannerWindow() = default;

void ScannerWindow::open(const QString &heading)
{
    // Each opening resets the heading and the document title; the window is centred over the
    // archive window only when it is hidden, so an open window stays where it is.
    scannersheet::rememberDownloadFolder();
    m_heading->setText(heading);
    setWindowTitle(heading);
    m_documentTitle->setText(scannersheet::untitledTitle());
    if (!isVisible()) {
        resize(sizeHint());
        // Puts the window's centre on the archive window's centre: with the archive centred at
        // (800, 500) and a window of 600 by 400, the top left goes to (500, 300).
        move(m_archiveWindow.geometry().center() - rect().center());
    }
    show();
    raise();
    activateWindow();
    // While a preview or scan runs, no new search starts, so the lists and choices in use stay as
    // they are.
    if (!m_scanning)
        searchDevices();
}

void ScannerWindow::searchDevices()
{
    // When the service refuses the request, nothing on screen changes.
    if (!m_service->listDevices())
        return;
    showStatus(localizedString(u"SCANNER_SEARCHING"_s));
    updateControls();
}

void ScannerWindow::showDevices(const QList<ScannerDevice> &devices)
{
    // The chosen device is kept across the refill: the saved device is selected first and the
    // current one overrides it if still listed; with saved "a" and current "b", "b" wins, and with
    // "b" gone "a" is chosen, else the first entry stays.
    const QString current = m_devices->currentData().toString();
    m_devices->clear();
    for (const ScannerDevice &device : devices)
        m_devices->addItem(device.displayName(), device.name);
    m_hasDevice = !devices.isEmpty();
    if (!m_hasDevice) {
        showStatus(localizedString(u"SCANNER_NONE_FOUND"_s));
        updateControls();
        return;
    }
    showStatus({});
    selectData(m_devices, lastScanSettings().device);
    selectData(m_devices, current);
    // Opening the device asks the service for its options, which arrive in showOptions.
    openSelectedDevice();
}

void ScannerWindow::openSelectedDevice()
{
    // An empty list gives an empty name and nothing is requested; controls update only when the
    // service accepts.
    const QString device = m_devices->currentData().toString();
    if (!device.isEmpty() && m_service->openDevice(device))
        updateControls();
}

void ScannerWindow::showOptions(const ScannerOptions &options)
{
    // The options carry the device's own defaults; saved values override them only for the device
    // they were saved with, and only where the new lists hold them.
    const ScanSettings last = lastScanSettings();
    const bool sameDevice = last.device == options.device;
    m_resolution->clear();
    for (int resolution : options.resolutions)
        m_resolution->addItem(localizedString(u"SCANNER_DPI"_s).arg(resolution), resolution);
    selectData(m_resolution, options.resolution);
    m_mode->clear();
    for (const QString &mode : options.modes)
        m_mode->addItem(mode, mode);
    selectData(m_mode, options.mode);
    m_depth->clear();
    for (int depth : options.depths)
        m_depth->addItem(localizedString(u"SCANNER_BITS"_s).arg(depth), depth);
    selectData(m_depth, options.depth);
    m_source->clear();
    for (const QString &source : options.sources)
        m_source->addItem(source, source);
    selectData(m_source, options.source);
    fillPageSizes(options.maximumArea);
    if (sameDevice) {
        selectData(m_resolution, last.resolution);
        selectData(m_mode, last.mode);
        selectData(m_depth, last.depth);
        selectData(m_source, last.source);
        selectData(m_pageSize, last.area);
    }
    updateControls();
}

void ScannerWindow::fillPageSizes(const QSizeF &maximumArea)
{
    m_pageSize->clear();
    for (const PageSize &size : pageSizes) {
        // The whole-area entry is always offered; a fixed size needs a known area and each side
        // within it plus 0.5 mm, so Letter (215.9 wide) still fits an area 215.4 wide, while Legal
        // (355.6 high) is left out on an area 297 high.
        const bool fits = size.millimetres.isEmpty() ||
                          (!maximumArea.isEmpty() && size.millimetres.width() <= maximumArea.width() + 0.5 &&
                           size.millimetres.height() <= maximumArea.height() + 0.5);
        if (fits)
            m_pageSize->addItem(localizedString(size.base.toString()), size.millimetres);
    }
}

ScanSettings ScannerWindow::chosenSettings() const
{
    // Each value comes from the box's current data; an empty box gives an empty string, 0 or an
    // empty size.
    return {m_devices->currentData().toString(), m_resolution->currentData().toInt(),
            m_mode->currentData().toString(),    m_depth->currentData().toInt(),
            m_source->currentData().toString(),  m_pageSize->currentData().toSizeF()};
}

void ScannerWindow::startPreview()
{
    ScanSettings settings = chosenSettings();
    // A preview shows the whole area, coarsely.
    settings.resolution = m_resolution->count() > 0 ? m_resolution->itemData(0).toInt() : 0;
    settings.area = {};
    // When the service refuses the preview, the window's state stays unchanged.
    if (!m_service->preview(settings))
        return;
    m_scanning = true;
    showStatus(localizedString(u"SCANNER_PREVIEWING"_s));
    updateControls();
}

void ScannerWindow::startScan()
{
    // The file path is made from the document title before the scan is requested.
    const QString path = scannersheet::newScanPath(m_documentTitle->text());
    if (!m_service->scan(chosenSettings(), path))
        return;
    m_scanning = true;
    // The bar is reset so the last scan's percent does not show, and the status says page 1 until
    // the first progress report.
    m_progress->setValue(0);
    showStatus(localizedString(u"SCANNER_SCANNING_PAGE"_s).arg(1));
    updateControls();
}

void ScannerWindow::scanFinished(const QString &path)
{
    // Only a successful scan saves its settings; a failed or cancelled one leaves the saved ones
    // as they were.
    rememberScanSettings(chosenSettings());
    showStatus({});
    m_handOver(path);
    // The archive window takes over: the scanned record opens its sheet there.
    hide();
    m_archiveWindow.raise();
    m_archiveWindow.activateWindow();
}

void ScannerWindow::showFailure(const ScanError &error)
{
    // A cancelled scan is not logged, but its status text is still shown.
    if (error.kind != ScanErrorKind::Cancelled) {
        qCWarning(velloraLog, "scannerDeviceView didEncounterError: %s", qUtf8Printable(error.detail));
        qCWarning(velloraLog, "scannerDeviceView URL: %s",
                  qUtf8Printable(userSettings()->value(u"IK_Scanner_downloadURL"_s).toString()));
        qCWarning(velloraLog, "scannerDeviceView App: %s", "");
    }
    showStatus(localizedString(errorTextBase(error.kind)));
}

void ScannerWindow::showStatus(const QString &text)
{
    m_status->setText(text);
}

void ScannerWindow::updateControls()
{
    // ready also needs a found device; source and depth need entries too, as a device may list
    // none. Cancel and the bar follow m_scanning rather than busy, so a device search cannot be
    // cancelled and shows no bar.
    const bool busy = m_service->isBusy();
    const bool ready = !busy && m_hasDevice;
    for (QWidget *control : {static_cast<QWidget *>(m_devices), static_cast<QWidget *>(m_searchButton)})
        control->setEnabled(!busy);
    for (QWidget *control : {static_cast<QWidget *>(m_resolution), static_cast<QWidget *>(m_mode),
                             static_cast<QWidget *>(m_pageSize), static_cast<QWidget *>(m_documentTitle)})
        control->setEnabled(ready);
    m_source->setEnabled(ready && m_source->count() > 0);
    m_depth->setEnabled(ready && m_depth->count() > 0);
    m_previewButton->setEnabled(ready);
    m_scanButton->setEnabled(ready);
    m_cancelButton->setEnabled(m_scanning);
    m_progress->setVisible(m_scanning);
}

void ScannerWindow::keyPressEvent(QKeyEvent *event)
{
    // Return and keypad Enter both scan, but only without modifiers and only while the scan button
    // is enabled; every other key goes to the default handling.
    const bool returnKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (returnKey && event->modifiers() == Qt::NoModifier && m_scanButton->isEnabled()) {
        m_scanButton->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ScannerWindow::closeEvent(QCloseEvent *event)
{
    // The window stays for the next opening; a scan nobody watches any more is stopped.
    m_service->cancel();
    hide();
    // Ignoring the event keeps the window from closing; it has been hidden by hand instead.
    event->ignore();
}
