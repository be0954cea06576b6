/*
 * Drives the scanner through the SANE library: it lists devices, opens one by name and keeps it
 * open, reads and applies its settings, and scans pages into a sink. Results and failures leave as
 * signals. scan and preview both call ensureOpen, then apply, then scanPages. scanPages calls
 * sane_start and scanPage for each page, and each frame goes through a PageAssembler. It then lets
 * the backend's threads settle before sane_cancel. A scan hands its pages to a ScanPdfWriter, a
 * preview to a ScanImageSink.
 */
#include "platform/scanner/sanesession.h"

#include "platform/scanner/pageassembler.h"
#include "platform/scanner/saneerror.h"
#include "platform/scanner/saneoption.h"
#include "platform/scanner/sanethread.h"
#include "platform/scanner/scanimagesink.h"
#include "platform/scanner/scanpdfwriter.h"
#include "platform/system/localpath.h"
#include "platform/system/systemlog.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Each sane_read asks for at most 262144 bytes, and scanPage allocates the buffer once per page.
constexpr SANE_Int readChunk = 256 * 1024;

// A format outside these five gives nullopt, which scanPage reports as a form it cannot read.
std::optional<ScanFrame::Kind> frameKind(SANE_Frame format)
{
    switch (format) {
    case SANE_FRAME_GRAY:
        return ScanFrame::Kind::Gray;
    case SANE_FRAME_RGB:
        return ScanFrame::Kind::Rgb;
    case SANE_FRAME_RED:
        return ScanFrame::Kind::Red;
    case SANE_FRAME_GREEN:
        return ScanFrame::Kind::Green;
    case SANE_FRAME_BLUE:
        return ScanFrame::Kind::Blue;
    }
    return std::nullopt;
}

ScanError unsupportedFrame()
{
    return {ScanErrorKind::Unsupported, u"The scanner sends pictures in a form this program cannot read."_s};
}

QStringList processThreads()
{
    // Each entry names one thread of this process by its id. Taking the list before a scan tells
    // the threads the backend starts from the ones already there.
    return QDir(u"/proc/self/task"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

// Whether a thread of this process runs in user space now, rather than waiting in the kernel.
bool isRunning(const QString &thread)
{
    QFile stat(u"/proc/self/task/%1/stat"_s.arg(thread));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    // The state follows the name, which is in parentheses and may hold blanks.
    const QByteArray line = stat.readAll();
    // The last ")" is used because a thread name may itself contain one. The state letter sits two
    // bytes after it, past the blank, so "123 (a) b) R ..." gives 'R'.
    const qsizetype nameEnd = line.lastIndexOf(')');
    return nameEnd >= 0 && line.size() > nameEnd + 2 && line.at(nameEnd + 2) == 'R';
}

// Some backends read the device in a thread of their own and stop it, when the scan ends, with
// an asynchronous cancellation. One that lands while the thread is inside the C library (in the
// memory allocator, say) leaves a lock taken for good, and the whole process hangs. So the scan
// is ended only once the threads that came with it are gone or wait in the kernel (for a full
// pipe, for a delay), where cancelling them is safe; a thread that keeps running is waited for a
// moment at most.
void letBackendThreadsSettle(const QStringList &threadsBefore)
{
    // The wait ends after two quiet checks in a row or after 500 ms, whichever comes first. Each
    // round sleeps 500 µs, so a quiet backend costs about a millisecond.
    QDeadlineTimer deadline(500);
    int quietChecks = 0;
    while (quietChecks < 2 && !deadline.hasExpired()) {
        bool quiet = true;
        for (const QString &thread : processThreads()) {
            // Threads that existed before the scan are ignored, so the program's own busy threads
            // do not hold up the wait.
            if (!threadsBefore.contains(thread) && isRunning(thread))
                quiet = false;
        }
        // A busy check resets the count, so the two quiet checks must come one after the other.
        quietChecks = quiet ? quietChecks + 1 : 0;
        QThread::usleep(500);
    }
}

QList<int> wholeNumbers(const QList<double> &numbers)
{
    // Resolutions and depths arrive as doubles even from integer options, so they are rounded
    // here.
    QList<int> whole;
    for (double number : numbers)
        whole.append(qRound(number));
    return whole;
}

} // namespace

SaneSession::~SaneSession()
{
    close();
}

void SaneSession::listDevices()
{
    if (!SaneThread::initialize()) {
        Q_EMIT failed({ScanErrorKind::Other, u"The scanner library did not start."_s});
        return;
    }
    const SANE_Device **list = nullptr;
    const SANE_Status status = sane_get_devices(&list, SANE_FALSE);
    if (status != SANE_STATUS_GOOD) {
        Q_EMIT failed(scanErrorFor(status));
        return;
    }
    QList<ScannerDevice> devices;
    // The list ends at a null entry, and a null list counts as empty.
    for (const SANE_Device **entry = list; entry && *entry; ++entry) {
        const SANE_Device &device = **entry;
        devices.append({QString::fromUtf8(device.name), QString::fromUtf8(device.vendor),
                        QString::fromUtf8(device.model), QString::fromUtf8(device.type)});
    }
    Q_EMIT devicesListed(devices);
}

bool SaneSession::ensureOpen(const QString &name, ScanError *error)
{
    // The session keeps one device open. The same name reuses the handle; a different name closes
    // the old device first.
    if (m_handle && m_device == name)
        return true;
    close();
    if (!SaneThread::initialize()) {
        *error = {ScanErrorKind::Other, u"The scanner library did not start."_s};
        return false;
    }
    const SANE_Status status = sane_open(name.toUtf8().constData(), &m_handle);
    if (status != SANE_STATUS_GOOD) {
        // The handle is cleared so that close and the check above never see whatever the failed
        // open left there.
        m_handle = nullptr;
        *error = scanErrorFor(status);
        return false;
    }
    m_device = name;
    return true;
}

void SaneSession::close()
{
    // The destructor also calls close, so the handle is cleared after closing and a second call
    // does nothing.
    if (m_handle)
        sane_close(m_handle);
    m_handle = nullptr;
    m_device.clear();
}

void SaneSession::openDevice(const QString &name)
{
    ScanError error;
    if (!ensureOpen(name, &error)) {
        Q_EMIT failed(error);
        return;
    }
    Q_EMIT deviceOpened(readOptions());
}

ScannerOptions SaneSession::readOptions() const
{
    ScannerOptions options;
    options.device = m_device;
    // Options the device lacks or cannot set now stay at the defaults of ScannerOptions.
    if (const auto resolution = saneoption::settable(m_handle, SANE_NAME_SCAN_RESOLUTION)) {
        options.resolutions = wholeNumbers(saneoption::numberChoices(*resolution));
        // A range replaces any listed values: resolutionsInRange turns its limits into a list of
        // choices.
        if (const auto limits = saneoption::range(*resolution))
            options.resolutions = resolutionsInRange(qRound(limits->first), qRound(limits->second));
        options.resolution = qRound(saneoption::number(m_handle, *resolution).value_or(0));
    }
    if (const auto mode = saneoption::settable(m_handle, SANE_NAME_SCAN_MODE)) {
        options.modes = saneoption::textChoices(*mode);
        options.mode = saneoption::text(m_handle, *mode);
    }
    if (const auto depth = saneoption::settable(m_handle, SANE_NAME_BIT_DEPTH)) {
        options.depths = wholeNumbers(saneoption::numberChoices(*depth));
        options.depth = qRound(saneoption::number(m_handle, *depth).value_or(0));
    }
    if (const auto source = saneoption::settable(m_handle, SANE_NAME_SCAN_SOURCE)) {
        options.sources = saneoption::textChoices(*source);
        options.source = saneoption::text(m_handle, *source);
    }
    const auto width = saneoption::settable(m_handle, SANE_NAME_SCAN_BR_X);
    const auto height = saneoption::settable(m_handle, SANE_NAME_SCAN_BR_Y);
    // The largest area is offered only when both bottom-right options are measured in millimetres
    // and carry ranges; their maxima give the size.
    if (width && height && width->descriptor->unit == SANE_UNIT_MM &&
        height->descriptor->unit == SANE_UNIT_MM) {
        const auto widthRange = saneoption::range(*width);
        const auto heightRange = saneoption::range(*height);
        if (widthRange && heightRange)
            options.maximumArea = QSizeF(widthRange->second, heightRange->second);
    }
    return options;
}

bool SaneSession::apply(const ScanSettings &settings, ScanError *error)
{
    // Errors are classed as occurring during a scan, and the option's name is appended to the
    // detail so the message says which setting was refused.
    auto check = [error](SANE_Status status, const char *what) {
        if (status == SANE_STATUS_GOOD)
            return true;
        *error = scanErrorFor(status, true);
        error->detail = u"%1 (%2)"_s.arg(error->detail, QLatin1StringView(what));
        return false;
    };
    // The source and mode come first: they change which resolutions and depths exist.
    if (const auto source = saneoption::settable(m_handle, SANE_NAME_SCAN_SOURCE);
        source && !settings.source.isEmpty()) {
        if (!check(saneoption::setText(m_handle, *source, settings.source), SANE_NAME_SCAN_SOURCE))
            return false;
    }
    if (const auto mode = saneoption::settable(m_handle, SANE_NAME_SCAN_MODE);
        mode && !settings.mode.isEmpty()) {
        if (!check(saneoption::setText(m_handle, *mode, settings.mode), SANE_NAME_SCAN_MODE))
            return false;
    }
    // A depth or resolution of 0 or less, like an empty source or mode, leaves the device's
    // current value.
    if (const auto depth = saneoption::settable(m_handle, SANE_NAME_BIT_DEPTH); depth && settings.depth > 0) {
        if (!check(saneoption::setNumber(m_handle, *depth, settings.depth), SANE_NAME_BIT_DEPTH))
            return false;
    }
    if (const auto resolution = saneoption::settable(m_handle, SANE_NAME_SCAN_RESOLUTION);
        resolution && settings.resolution > 0) {
        if (!check(saneoption::setNumber(m_handle, *resolution, settings.resolution),
                   SANE_NAME_SCAN_RESOLUTION))
            return false;
    }
    // An empty area leaves the scan window as the device has it.
    if (settings.area.isEmpty())
        return true;
    // The window is always anchored at the top-left corner 0, 0; only its width and height come
    // from the settings.
    const std::pair<const char *, double> geometry[] = {{SANE_NAME_SCAN_TL_X, 0.0},
                                                        {SANE_NAME_SCAN_TL_Y, 0.0},
                                                        {SANE_NAME_SCAN_BR_X, settings.area.width()},
                                                        {SANE_NAME_SCAN_BR_Y, settings.area.height()}};
    for (const auto &[name, millimetres] : geometry) {
        const auto option = saneoption::settable(m_handle, name);
        if (!option || option->descriptor->unit != SANE_UNIT_MM)
            continue;
        double value = millimetres;
        // Values outside the option's range are clamped, so an area wider than the device allows
        // scans the widest it can.
        if (const auto limits = saneoption::range(*option))
            value = std::clamp(value, limits->first, limits->second);
        if (!check(saneoption::setNumber(m_handle, *option, value), name))
            return false;
    }
    return true;
}

int SaneSession::currentResolution() const
{
    const auto resolution = saneoption::settable(m_handle, SANE_NAME_SCAN_RESOLUTION);
    // This gives 0 when the device has no settable resolution or does not answer.
    return resolution ? qRound(saneoption::number(m_handle, *resolution).value_or(0)) : 0;
}

bool SaneSession::scanPage(ScanPageSink &sink, int page, int resolution, const CancelFlag &cancel,
                           ScanError *error)
{
    // A fresh assembler per page means every page starts with no frames and no held lines.
    PageAssembler assembler(sink, resolution);
    std::vector<SANE_Byte> buffer(readChunk);
    int framesDone = 0;
    for (;;) {
        SANE_Parameters parameters{};
        SANE_Status status = sane_get_parameters(m_handle, &parameters);
        if (status != SANE_STATUS_GOOD) {
            *error = scanErrorFor(status, true);
            return false;
        }
        const std::optional<ScanFrame::Kind> kind = frameKind(parameters.format);
        // An unknown format and a frame beginFrame refuses (bad geometry, or a pass that cannot
        // join the page) are both reported as a form the program cannot read.
        if (!kind || !assembler.beginFrame({*kind, parameters.depth, parameters.pixels_per_line,
                                            parameters.bytes_per_line, parameters.lines})) {
            *error = unsupportedFrame();
            return false;
        }
        // Each frame of a three-pass page counts as one third of the page's progress.
        const int frames =
            parameters.format == SANE_FRAME_GRAY || parameters.format == SANE_FRAME_RGB ? 1 : 3;
        const qint64 frameSize = assembler.frameSize();
        qint64 read = 0;
        int percent = -1;
        for (;;) {
            SANE_Int length = 0;
            status = sane_read(m_handle, buffer.data(), readChunk, &length);
            // The cancel flag is checked after every read, before the status, so a cancel wins
            // over an error or the end of the frame in the same round.
            if (cancel->load()) {
                *error = {ScanErrorKind::Cancelled, {}};
                return false;
            }
            if (status == SANE_STATUS_EOF)
                break;
            if (status != SANE_STATUS_GOOD) {
                *error = scanErrorFor(status, true);
                return false;
            }
            // addData fails only when the sink refuses a line, hence WriteFailed.
            if (!assembler.addData(buffer.data(), length)) {
                *error = {ScanErrorKind::WriteFailed, {}};
                return false;
            }
            read += length;
            if (frameSize > 0) {
                // For example, the second of three passes (framesDone 1) with half its bytes read
                // gives (100 + 50) / 3 = 50. Progress is sent only when the percentage changes,
                // and never for frames of unknown height.
                const int now =
                    int((framesDone * 100 + std::min<qint64>(100, read * 100 / frameSize)) / frames);
                if (now != percent)
                    Q_EMIT progress(page, percent = now);
            }
        }
        if (!assembler.endFrame(parameters.last_frame)) {
            *error = {ScanErrorKind::WriteFailed, {}};
            return false;
        }
        // After a pass that is not the last, sane_start begins the next colour of the same page.
        if (parameters.last_frame)
            return true;
        ++framesDone;
        status = sane_start(m_handle);
        if (status != SANE_STATUS_GOOD) {
            *error = scanErrorFor(status, true);
            return false;
        }
    }
}

bool SaneSession::scanPages(ScanPageSink &sink, bool feeder, const CancelFlag &cancel, int *pages,
                            ScanError *error)
{
    *pages = 0;
    // Devices answer no questions while they scan.
    const int resolution = currentResolution();
    // Threads present now cannot be ones the backend starts for this scan.
    const QStringList threadsBefore = processThreads();
    bool scanned = true;
    // The loop continues only for a feeder and only while each page succeeds, so a flatbed scans
    // exactly one page.
    for (bool more = true; more && scanned;) {
        if (cancel->load()) {
            *error = {ScanErrorKind::Cancelled, {}};
            scanned = false;
            break;
        }
        const SANE_Status status = sane_start(m_handle);
        // A feeder that runs empty after its first page has simply been emptied.
        if (status == SANE_STATUS_NO_DOCS && feeder && *pages > 0)
            break;
        // NO_DOCS before the first page, or at any point on a flatbed, is a real error.
        if (status != SANE_STATUS_GOOD) {
            *error = scanErrorFor(status, true);
            scanned = false;
            break;
        }
        // Pages are numbered from 1 in progress signals, and the count rises only for pages that
        // completed.
        scanned = scanPage(sink, *pages + 1, resolution, cancel, error);
        if (scanned)
            ++*pages;
        more = feeder;
    }
    // Settling runs before sane_cancel whether the scan succeeded, failed or was cancelled.
    letBackendThreadsSettle(threadsBefore);
    sane_cancel(m_handle);
    return scanned;
}

void SaneSession::scan(const ScanSettings &settings, const QString &path, const CancelFlag &cancel)
{
    ScanError error;
    if (!ensureOpen(settings.device, &error) || !apply(settings, &error)) {
        Q_EMIT failed(error);
        return;
    }
    ScanPdfWriter writer(path);
    int pages = 0;
    const bool feeder = isFeederSource(settings.source);
    // finish runs only when the file opened and every page scanned.
    bool scanned = writer.open() && scanPages(writer, feeder, cancel, &pages, &error);
    if (scanned)
        scanned = writer.finish();
    // On any failure the partly written file is removed before the signal goes out.
    if (!scanned) {
        // A message recorded by the writer takes precedence over the scan's error. A WriteFailed
        // error gets the writer's message even when that message is empty.
        if (error.kind == ScanErrorKind::WriteFailed || !writer.errorString().isEmpty())
            error = {ScanErrorKind::WriteFailed, writer.errorString()};
        ::unlink(encodeLocalPath(path).constData());
        Q_EMIT failed(error);
        return;
    }
    Q_EMIT scanFinished(path, pages);
}

void SaneSession::preview(const ScanSettings &settings, const CancelFlag &cancel)
{
    ScanError error;
    if (!ensureOpen(settings.device, &error) || !apply(settings, &error)) {
        Q_EMIT failed(error);
        return;
    }
    ScanImageSink sink;
    int pages = 0;
    // A preview never uses the feeder, so it takes one page into memory and writes nothing to
    // disk.
    if (!scanPages(sink, false, cancel, &pages, &error)) {
        Q_EMIT failed(error);
        return;
    }
    Q_EMIT previewFinished(sink.image());
}
