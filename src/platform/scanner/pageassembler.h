#pragma once

#include "platform/scanner/scanpage.h"

#include <QByteArray>

#include <vector>

// One frame as a scanner delivers it: a whole image in one pass (grey or interleaved RGB), or
// one colour of a three-pass scan. A negative line count means the height is unknown until the
// frame ends (hand scanners).
struct ScanFrame
{
    enum class Kind { Gray, Rgb, Red, Green, Blue };
    Kind kind = Kind::Gray;
    int depth = 8;
    int pixelsPerLine = 0;
    int bytesPerLine = 0;
    int lines = 0;
};

// Turns the bytes of a page's frames, in chunks of any size, into the lines of one page. A single
// frame of known height streams straight to the sink; three-pass colour and frames of unknown
// height are held until the page is complete. 16-bit samples (host byte order) become 8-bit.
// A frame that ends short is filled with white; lines beyond the announced height are dropped.
class PageAssembler
{
public:
    PageAssembler(ScanPageSink &sink, int resolution);

    bool beginFrame(const ScanFrame &frame);
    bool addData(const uchar *data, qsizetype size);
    // Ends the frame; the page ends with `lastFrame`.
    bool endFrame(bool lastFrame);
    // Bytes expected for the frame, or -1 when its height is unknown.
    qint64 frameSize() const;

private:
    bool takeLine(const uchar *line);
    void convertLine(const uchar *line, uchar *out) const;
    void convertChannel(const uchar *line, uchar *out, int channel) const;
    uchar whiteByte() const;

    ScanPageSink &m_sink;
    int m_resolution;
    ScanFrame m_frame;
    ScanPageFormat m_page;
    bool m_pageStarted = false;
    bool m_buffered = false;
    QByteArray m_partial;
    std::vector<uchar> m_outLine;
    // Pages held whole: their lines, and how many lines the current frame has filled.
    std::vector<uchar> m_held;
    int m_heldLines = 0;
    int m_frameLine = 0;
};
