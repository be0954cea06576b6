/*
 * Streams scanned pages into a PDF file without holding a page whole. Each page becomes an image
 * object that is compressed as its lines arrive: JPEG through libjpeg for grey and colour, zlib
 * for one-bit pages. The image is followed by its length, content and page objects. The byte
 * offset of each object is recorded as it is written, so finish() can append the pages tree, the
 * catalog and the cross-reference table. Calls go open(), then beginPage, one writeLine per row
 * and endPage for each page, then finish(); only the first failure message is kept.
 */
#include "platform/scanner/scanpdfwriter.h"

#include "platform/system/localpath.h"

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <jpeglib.h>
#include <zlib.h>

using namespace Qt::StringLiterals;

namespace {

// The catalog and the pages tree take object numbers 1 and 2. open() reserves their slots, and
// finish() writes them last.
constexpr int catalogObject = 1;
constexpr int pagesObject = 2;
constexpr int jpegQuality = 85;
// Sets the size of the JPEG output buffer and of each deflate output chunk.
constexpr size_t chunkSize = 64 * 1024;

// Formats with four decimals, then strips trailing zeros and a bare point: 612.0 becomes "612",
// and 595.275 stays "595.275".
QByteArray pdfNumber(double value)
{
    QByteArray text = QByteArray::number(value, 'f', 4);
    while (text.endsWith('0'))
        text.chop(1);
    if (text.endsWith('.'))
        text.chop(1);
    return text;
}

} // namespace

// libjpeg reports errors by calling a function that must not return: it jumps back to the call
// that started the failing step, which then fails the page.
struct ScanPdfWriter::JpegState
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    jpeg_destination_mgr destination{};
    std::jmp_buf jump{};
    ScanPdfWriter *writer = nullptr;
    // Holds libjpeg's output until it is full; emptyBuffer writes it whole, and termDestination
    // writes only the used part.
    unsigned char buffer[chunkSize];
    bool writeFailed = false;
    char message[JMSG_LENGTH_MAX] = {};

    static JpegState *of(j_common_ptr info) { return static_cast<JpegState *>(info->client_data); }

    // Formats libjpeg's message before jumping, since the caller reads the text only after setjmp
    // returns nonzero.
    static void errorExit(j_common_ptr info)
    {
        JpegState *state = of(info);
        (*info->err->format_message)(info, state->message);
        std::longjmp(state->jump, 1);
    }
    static void initDestination(j_compress_ptr info)
    {
        JpegState *state = of(reinterpret_cast<j_common_ptr>(info));
        state->destination.next_output_byte = state->buffer;
        state->destination.free_in_buffer = chunkSize;
    }
    // libjpeg calls this only when the whole buffer is full, so all chunkSize bytes are written. A
    // write failure jumps out with writeFailed set, so the page reports the file error kept in
    // m_error rather than a libjpeg message.
    static boolean emptyBuffer(j_compress_ptr info)
    {
        JpegState *state = of(reinterpret_cast<j_common_ptr>(info));
        if (!state->writer->writeRaw(state->buffer, chunkSize)) {
            state->writeFailed = true;
            std::longjmp(state->jump, 1);
        }
        initDestination(info);
        return TRUE;
    }
    static void termDestination(j_compress_ptr info)
    {
        JpegState *state = of(reinterpret_cast<j_common_ptr>(info));
        // The used part is the buffer size minus the free space left: with 1000 bytes free,
        // chunkSize minus 1000 bytes are written.
        if (!state->writer->writeRaw(state->buffer, chunkSize - state->destination.free_in_buffer)) {
            state->writeFailed = true;
            std::longjmp(state->jump, 1);
        }
    }
};

ScanPdfWriter::ScanPdfWriter(const QString &path) : m_path(path) {}

ScanPdfWriter::~ScanPdfWriter()
{
    // A page that never reached endPage still holds its compressor, which is released here.
    if (m_jpeg)
        jpeg_destroy_compress(&m_jpeg->info);
    if (m_deflate)
        deflateEnd(m_deflate.get());
    if (m_file)
        std::fclose(m_file);
}

bool ScanPdfWriter::open()
{
    m_file = std::fopen(encodeLocalPath(m_path).constData(), "wb");
    if (!m_file)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    // Holds the slots for objects 1 and 2 until finish() fills them, so newObject numbers the
    // first page's objects from 3.
    m_objectOffsets = {-1, -1};
    // The binary comment marks the file as binary for programs that guess.
    return write("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n"_ba);
}

bool ScanPdfWriter::fail(const QString &error)
{
    // Later errors, which often follow from the first, are dropped.
    if (m_error.isEmpty())
        m_error = error;
    return false;
}

bool ScanPdfWriter::writeRaw(const void *data, size_t size)
{
    if (!m_file || std::fwrite(data, 1, size, m_file) != size)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    // m_offset counts every byte written, giving the object positions for the cross-reference
    // table and the stream length.
    m_offset += qint64(size);
    return true;
}

bool ScanPdfWriter::write(const QByteArray &bytes)
{
    return writeRaw(bytes.constData(), size_t(bytes.size()));
}

int ScanPdfWriter::newObject()
{
    m_objectOffsets.append(-1);
    // Object numbers start at 1, so the new number is the list's size after appending, which is
    // the slot's index plus one.
    return int(m_objectOffsets.size());
}

bool ScanPdfWriter::beginObject(int number)
{
    // Records where the object starts; number must come from newObject or the reserved 1 and 2, or
    // the index is out of range.
    m_objectOffsets[number - 1] = m_offset;
    return write(QByteArray::number(number) + " 0 obj\n");
}

bool ScanPdfWriter::beginPage(const ScanPageFormat &format)
{
    if (format.width <= 0 || format.height <= 0)
        return fail(u"The scanned page is empty."_s);
    m_format = format;
    m_linesWritten = 0;
    // The stream's length is a separate object written after the stream, since the size is known
    // only once compression ends.
    m_imageObject = newObject();
    m_lengthObject = newObject();
    const bool mono = format.format == ScanPixelFormat::Mono;
    QByteArray dictionary = "<< /Type /XObject /Subtype /Image /Width " + QByteArray::number(format.width) +
                            " /Height " + QByteArray::number(format.height);
    if (mono) {
        // Scanners send 1 for black; the grey colour space means 0 is black.
        dictionary += " /ColorSpace /DeviceGray /BitsPerComponent 1 /Decode [1 0] /Filter /FlateDecode";
    } else {
        dictionary +=
            format.format == ScanPixelFormat::Rgb8 ? " /ColorSpace /DeviceRGB" : " /ColorSpace /DeviceGray";
        dictionary += " /BitsPerComponent 8 /Filter /DCTDecode";
    }
    dictionary += " /Length " + QByteArray::number(m_lengthObject) + " 0 R >>\nstream\n";
    if (!beginObject(m_imageObject) || !write(dictionary))
        return false;
    // Marks the first byte of stream data, so endPage can measure the compressed length.
    m_streamStart = m_offset;
    return mono ? beginDeflate() : beginJpeg(format);
}

bool ScanPdfWriter::beginJpeg(const ScanPageFormat &format)
{
    m_jpeg = std::make_unique<JpegState>();
    JpegState &state = *m_jpeg;
    state.writer = this;
    state.info.err = jpeg_std_error(&state.errors);
    state.errors.error_exit = &JpegState::errorExit;
    // Returns nonzero when a libjpeg call below fails and jumps back. The page then fails with the
    // saved message or the write error.
    if (setjmp(state.jump))
        return fail(state.writeFailed ? m_error : QString::fromLatin1(state.message));
    jpeg_create_compress(&state.info);
    // client_data lets the static callbacks find this state and, through it, the writer.
    state.info.client_data = &state;
    state.destination.init_destination = &JpegState::initDestination;
    state.destination.empty_output_buffer = &JpegState::emptyBuffer;
    state.destination.term_destination = &JpegState::termDestination;
    state.info.dest = &state.destination;
    state.info.image_width = JDIMENSION(format.width);
    state.info.image_height = JDIMENSION(format.height);
    const bool rgb = format.format == ScanPixelFormat::Rgb8;
    state.info.input_components = rgb ? 3 : 1;
    state.info.in_color_space = rgb ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&state.info);
    jpeg_set_quality(&state.info, jpegQuality, TRUE);
    // Density unit 1 means dots per inch; clamping keeps the resolution inside the 16-bit field,
    // and a zero resolution becomes 1.
    state.info.density_unit = 1;
    state.info.X_density = UINT16(std::clamp(format.resolution, 1, 65535));
    state.info.Y_density = state.info.X_density;
    jpeg_start_compress(&state.info, TRUE);
    return true;
}

bool ScanPdfWriter::beginDeflate()
{
    m_deflate = std::make_unique<z_stream_s>();
    // Zeroing leaves zalloc, zfree and opaque null, so zlib uses its default allocator.
    std::memset(m_deflate.get(), 0, sizeof(z_stream_s));
    if (deflateInit(m_deflate.get(), Z_DEFAULT_COMPRESSION) != Z_OK) {
        m_deflate.reset();
        return fail(u"The compressor could not start."_s);
    }
    return true;
}

bool ScanPdfWriter::deflateLine(const uchar *line, bool finish)
{
    unsigned char out[chunkSize];
    z_stream_s &stream = *m_deflate;
    stream.next_in = const_cast<uchar *>(line);
    // A null line feeds no input; endPage passes null to flush what zlib still holds.
    stream.avail_in = line ? uInt(m_format.bytesPerLine()) : 0;
    int result = Z_OK;
    do {
        stream.next_out = out;
        stream.avail_out = chunkSize;
        result = deflate(&stream, finish ? Z_FINISH : Z_NO_FLUSH);
        if (result == Z_STREAM_ERROR)
            return fail(u"The compressor failed."_s);
        if (!writeRaw(out, chunkSize - stream.avail_out))
            return false;
    } while (stream.avail_out == 0 || (finish && result != Z_STREAM_END));
    return true;
}

bool ScanPdfWriter::writeLine(const uchar *line)
{
    // Counts the line before compressing it, so endPage can check that exactly height lines
    // arrived.
    if (m_linesWritten >= m_format.height)
        return fail(u"More lines than the page holds."_s);
    ++m_linesWritten;
    if (m_deflate)
        return deflateLine(line, false);
    if (!m_jpeg)
        return false;
    // The jump target is set again here because a jmp_buf is only valid while the function that
    // set it is still running; the one from beginJpeg has expired.
    if (setjmp(m_jpeg->jump))
        return fail(m_jpeg->writeFailed ? m_error : QString::fromLatin1(m_jpeg->message));
    JSAMPROW row = const_cast<JSAMPROW>(line);
    jpeg_write_scanlines(&m_jpeg->info, &row, 1);
    return true;
}

bool ScanPdfWriter::endPage()
{
    // A short page fails without closing its compressor; the destructor releases it.
    if (m_linesWritten != m_format.height)
        return fail(u"The page ended early."_s);
    if (m_deflate) {
        const bool flushed = deflateLine(nullptr, true);
        deflateEnd(m_deflate.get());
        m_deflate.reset();
        if (!flushed)
            return false;
    } else if (m_jpeg) {
        if (setjmp(m_jpeg->jump))
            return fail(m_jpeg->writeFailed ? m_error : QString::fromLatin1(m_jpeg->message));
        jpeg_finish_compress(&m_jpeg->info);
        jpeg_destroy_compress(&m_jpeg->info);
        m_jpeg.reset();
    }
    // The length covers only the compressed bytes between the stream line and this point.
    const qint64 length = m_offset - m_streamStart;
    const QByteArray width = pdfNumber(m_format.widthInPoints());
    const QByteArray height = pdfNumber(m_format.heightInPoints());
    // Scales the one-unit image to the page size in points, for example 612 by 792 for a 2550 by
    // 3300 page at 300 dpi.
    const QByteArray content = "q " + width + " 0 0 " + height + " 0 0 cm /Im0 Do Q\n";
    const int contentObject = newObject();
    const int pageObject = newObject();
    m_pageObjects.append(pageObject);
    // Writes the end of the image stream, then the length, content and page objects in that order;
    // each beginObject records its offset before the object's text.
    return write("\nendstream\nendobj\n") && beginObject(m_lengthObject) &&
           write(QByteArray::number(length) + "\nendobj\n") && beginObject(contentObject) &&
           write("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content +
                 "endstream\nendobj\n") &&
           beginObject(pageObject) &&
           write("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + width + ' ' + height +
                 "] /Resources << /XObject << /Im0 " + QByteArray::number(m_imageObject) +
                 " 0 R >> >> /Contents " + QByteArray::number(contentObject) + " 0 R >>\nendobj\n");
}

bool ScanPdfWriter::finish()
{
    // A document with no page cannot be finished, so the writer fails and no trailer is written.
    if (m_pageObjects.isEmpty())
        return fail(u"No page was scanned."_s);
    QByteArray kids;
    for (int page : std::as_const(m_pageObjects))
        kids += QByteArray::number(page) + " 0 R ";
    if (!beginObject(pagesObject) ||
        !write("<< /Type /Pages /Kids [" + kids.trimmed() + "] /Count " +
               QByteArray::number(m_pageObjects.size()) + " >>\nendobj\n") ||
        !beginObject(catalogObject) || !write("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"))
        return false;
    const qint64 xref = m_offset;
    // Entry 0 is the head of the free list. Each object then gets a ten-digit offset in number
    // order, and each entry is 20 bytes including the space before the newline.
    QByteArray table =
        "xref\n0 " + QByteArray::number(m_objectOffsets.size() + 1) + "\n0000000000 65535 f \n";
    for (qint64 offset : std::as_const(m_objectOffsets))
        table += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    table += "trailer\n<< /Size " + QByteArray::number(m_objectOffsets.size() + 1) +
             " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    if (!write(table))
        return false;
    // The file is detached before closing, so the destructor never closes it a second time, even
    // when the close fails.
    std::FILE *file = std::exchange(m_file, nullptr);
    // The flush result is checked on its own, because buffered data may fail to reach the file
    // only when it is flushed.
    const bool flushed = std::fflush(file) == 0;
    if (std::fclose(file) != 0 || !flushed)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    return true;
}
