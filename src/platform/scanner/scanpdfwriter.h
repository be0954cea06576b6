#pragma once

#include "platform/scanner/scanpage.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdio>
#include <memory>

struct jpeg_compress_struct;
struct z_stream_s;

// Writes scanned pages into one PDF file as they arrive, line by line: each page is one image
// over the whole page, sized to the scanned area at its resolution. Colour and grey are JPEG;
// line art stays lossless (1 bit, deflated). Memory does not grow with the page.
class ScanPdfWriter final : public ScanPageSink
{
public:
    explicit ScanPdfWriter(const QString &path);
    ~ScanPdfWriter() override;

    bool open();
    bool beginPage(const ScanPageFormat &format) override;
    bool writeLine(const uchar *line) override;
    bool endPage() override;
    // Writes the page tree and the cross-reference table and closes the file.
    bool finish();

    int pageCount() const { return int(m_pageObjects.size()); }
    QString errorString() const { return m_error; }

private:
    struct JpegState;
    int newObject();
    bool beginObject(int number);
    bool write(const QByteArray &bytes);
    bool writeRaw(const void *data, size_t size);
    bool fail(const QString &error);
    bool beginJpeg(const ScanPageFormat &format);
    bool beginDeflate();
    bool deflateLine(const uchar *line, bool finish);

    QString m_path;
    std::FILE *m_file = nullptr;
    qint64 m_offset = 0;
    QList<qint64> m_objectOffsets;
    QList<int> m_pageObjects;
    ScanPageFormat m_format;
    int m_imageObject = 0;
    int m_lengthObject = 0;
    qint64 m_streamStart = 0;
    int m_linesWritten = 0;
    std::unique_ptr<JpegState> m_jpeg;
    std::unique_ptr<z_stream_s> m_deflate;
    QString m_error;
};
