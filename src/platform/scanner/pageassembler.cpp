/*
 * Builds one page out of the frames a scanner sends, in chunks of any size. beginFrame checks a
 * frame's geometry, then either opens the page on the sink at once or starts holding lines in
 * memory. addData cuts the chunks into whole lines and carries a partial line between calls.
 * takeLine converts each line to the page's format and streams it or stores it. On the last frame,
 * endFrame pads the page with white and hands any held lines to the sink. Each frame needs the
 * call order beginFrame, then addData any number of times, then endFrame.
 */
#include "platform/scanner/pageassembler.h"

#include <algorithm>
#include <cstring>

namespace {

// 1-bit grey stays packed as Mono. Grey of 8 or 16 bits becomes Gray8, and every colour kind
// becomes Rgb8, including each single pass of a three-pass scan.
ScanPixelFormat pixelFormatFor(const ScanFrame &frame)
{
    if (frame.kind == ScanFrame::Kind::Gray)
        return frame.depth == 1 ? ScanPixelFormat::Mono : ScanPixelFormat::Gray8;
    return ScanPixelFormat::Rgb8;
}

// Only Green and Blue pick bytes 1 and 2 of an interleaved pixel. Red and the whole-image kinds
// map to 0.
int channelOf(ScanFrame::Kind kind)
{
    switch (kind) {
    case ScanFrame::Kind::Green:
        return 1;
    case ScanFrame::Kind::Blue:
        return 2;
    default:
        return 0;
    }
}

// Sample `index` of a line at the frame's depth, as 8 bits. Single bits of colour samples are
// full or no intensity.
uchar sampleAt(const uchar *line, int depth, qsizetype index)
{
    switch (depth) {
    case 1:
        // Bits are packed most significant first: index 10 reads byte 1 shifted right by 5.
        return (line[index / 8] >> (7 - index % 8)) & 1 ? 255 : 0;
    case 16: {
        quint16 value;
        std::memcpy(&value, line + index * 2, sizeof value);
        // Keeping the high byte keeps the top 8 bits, so 0xABCD becomes 0xAB.
        return uchar(value >> 8);
    }
    default:
        return line[index];
    }
}

} // namespace

PageAssembler::PageAssembler(ScanPageSink &sink, int resolution) : m_sink(sink), m_resolution(resolution) {}

bool PageAssembler::beginFrame(const ScanFrame &frame)
{
    const bool single = frame.kind == ScanFrame::Kind::Gray || frame.kind == ScanFrame::Kind::Rgb;
    if (frame.pixelsPerLine <= 0 || frame.bytesPerLine <= 0 ||
        (frame.depth != 1 && frame.depth != 8 && frame.depth != 16))
        return false;
    const qsizetype samples = qsizetype(frame.pixelsPerLine) * (frame.kind == ScanFrame::Kind::Rgb ? 3 : 1);
    // A line must hold all its samples. For example, 100 RGB pixels at 16 bits need (300 × 16 + 7)
    // / 8 = 600 bytes, and a frame announcing fewer bytes per line is refused.
    if ((samples * frame.depth + 7) / 8 > frame.bytesPerLine)
        return false;
    // Once a page is under way, only further colour passes of the same width may join it. A grey
    // or RGB frame arriving there would be a second image.
    if (m_pageStarted && (m_page.width != frame.pixelsPerLine || single))
        return false;
    m_frame = frame;
    m_frameLine = 0;
    m_partial.clear();
    if (!m_pageStarted) {
        // An unknown height (negative lines) is recorded as 0 here and set at endFrame from the
        // lines actually held.
        m_page = {frame.pixelsPerLine, std::max(frame.lines, 0), pixelFormatFor(frame), m_resolution};
        // Only a single grey or RGB frame of known height streams, so the sink's beginPage runs
        // now for it. For held pages it runs at endFrame, once the height is known.
        m_buffered = !single || frame.lines < 0;
        m_outLine.assign(size_t(m_page.bytesPerLine()), 0);
        m_held.clear();
        m_heldLines = 0;
        m_pageStarted = true;
        if (!m_buffered)
            return m_sink.beginPage(m_page);
    }
    return true;
}

qint64 PageAssembler::frameSize() const
{
    // For example, 1000 lines of 2400 bytes give 2400000. The caller uses this figure to compute
    // its progress percentages.
    return m_frame.lines < 0 ? -1 : qint64(m_frame.bytesPerLine) * m_frame.lines;
}

bool PageAssembler::addData(const uchar *data, qsizetype size)
{
    const qsizetype lineBytes = m_frame.bytesPerLine;
    if (!m_partial.isEmpty()) {
        // The partial line is topped up first, so a line split across two chunks is still
        // converted whole.
        const qsizetype missing = std::min(lineBytes - m_partial.size(), size);
        m_partial.append(reinterpret_cast<const char *>(data), missing);
        data += missing;
        size -= missing;
        if (m_partial.size() < lineBytes)
            return true;
        if (!takeLine(reinterpret_cast<const uchar *>(m_partial.constData())))
            return false;
        m_partial.clear();
    }
    for (; size >= lineBytes; data += lineBytes, size -= lineBytes) {
        if (!takeLine(data))
            return false;
    }
    // What is left is shorter than a line and waits for the next call.
    m_partial.append(reinterpret_cast<const char *>(data), size);
    return true;
}

bool PageAssembler::takeLine(const uchar *line)
{
    const int row = m_frameLine++;
    if (!m_buffered) {
        // Lines past the announced height are dropped while still reporting success.
        if (row >= m_page.height)
            return true;
        convertLine(line, m_outLine.data());
        return m_sink.writeLine(m_outLine.data());
    }
    if (m_frame.lines >= 0 && row >= m_frame.lines)
        return true;
    const qsizetype lineBytes = m_page.bytesPerLine();
    if (row >= m_heldLines) {
        // Growing the buffer with the white byte keeps lines that no pass reaches white. In a
        // three-pass scan, the later passes write into lines the first pass already sized.
        m_held.resize(size_t(lineBytes) * size_t(row + 1), whiteByte());
        m_heldLines = row + 1;
    }
    uchar *out = m_held.data() + lineBytes * row;
    if (m_frame.kind == ScanFrame::Kind::Gray || m_frame.kind == ScanFrame::Kind::Rgb)
        convertLine(line, out);
    else
        convertChannel(line, out, channelOf(m_frame.kind));
    return true;
}

void PageAssembler::convertLine(const uchar *line, uchar *out) const
{
    const qsizetype samples = qsizetype(m_page.width) * (m_frame.kind == ScanFrame::Kind::Rgb ? 3 : 1);
    // Mono and 8-bit lines already have the page's layout and are copied as they are, up to the
    // page's bytes per line, so any padding the scanner adds is dropped.
    if (m_page.format == ScanPixelFormat::Mono || m_frame.depth == 8) {
        std::memcpy(out, line, size_t(m_page.bytesPerLine()));
        return;
    }
    for (qsizetype i = 0; i < samples; ++i)
        out[i] = sampleAt(line, m_frame.depth, i);
}

void PageAssembler::convertChannel(const uchar *line, uchar *out, int channel) const
{
    for (qsizetype x = 0; x < m_page.width; ++x)
        out[x * 3 + channel] = sampleAt(line, m_frame.depth, x);
}

uchar PageAssembler::whiteByte() const
{
    // Mono pads with 0 bytes; the other formats pad with 255.
    return m_page.format == ScanPixelFormat::Mono ? 0 : 255;
}

bool PageAssembler::endFrame(bool lastFrame)
{
    // A frame that is not the last leaves the page open for the next colour pass.
    if (!lastFrame)
        return true;
    m_pageStarted = false;
    if (m_buffered) {
        if (m_frame.lines > m_heldLines) {
            m_held.resize(size_t(m_page.bytesPerLine()) * size_t(m_frame.lines), whiteByte());
            m_heldLines = m_frame.lines;
        }
        m_page.height = m_heldLines;
        // A held page with no lines fails instead of opening an empty page on the sink.
        if (m_page.height == 0 || !m_sink.beginPage(m_page))
            return false;
        const qsizetype lineBytes = m_page.bytesPerLine();
        for (int row = 0; row < m_heldLines; ++row) {
            if (!m_sink.writeLine(m_held.data() + lineBytes * row))
                return false;
        }
        m_held = {};
        return m_sink.endPage();
    }
    // A streamed frame that ended short is padded with white lines up to the announced height.
    std::fill(m_outLine.begin(), m_outLine.end(), whiteByte());
    for (int row = m_frameLine; row < m_page.height; ++row) {
        if (!m_sink.writeLine(m_outLine.data()))
            return false;
    }
    return m_sink.endPage();
}
