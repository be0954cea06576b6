/*
 * Sorts a file into a preview kind by its MIME type and reads either a bounded start of a text
 * file or a size-checked thumbnail of a picture. The text reader trims any UTF-8 sequence that the
 * byte limit cut in half before decoding. The picture reader refuses on the header's claimed size
 * before decoding anything.
 */
#include "platform/preview/previewcontent.h"

#include "platform/preview/imagethumbnail.h"
#include "platform/text/plaintext.h"

#include <QFile>
#include <QImageReader>
#include <QMimeDatabase>

using namespace Qt::StringLiterals;

namespace vellora::preview {

namespace {

// How many bytes at the end belong to a UTF-8 sequence that the cut left incomplete.
qsizetype incompleteUtf8Tail(QByteArrayView bytes)
{
    const qsizetype size = bytes.size();
    for (qsizetype back = 1; back <= std::min<qsizetype>(4, size); ++back) {
        const auto byte = static_cast<unsigned char>(bytes.at(size - back));
        if ((byte & 0xC0) == 0x80)
            continue;
        // The lead byte gives the sequence length; if that is longer than the bytes from it to the
        // end, those bytes form the incomplete tail. Example: an ending of E2 82 gives length 3 at
        // back 2, so 2 bytes are chopped.
        const qsizetype length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? back : 0;
    }
    return 0;
}

} // namespace

PreviewContent previewContentForFile(const QString &path)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    if (type.inherits(u"application/pdf"_s))
        return PreviewContent::Pdf;
    if (isReadableImageType(type))
        return PreviewContent::Image;
    if (type.inherits(u"text/plain"_s))
        return PreviewContent::Text;
    return PreviewContent::Other;
}

TextPreview readTextPreview(const QString &path, qint64 maximumBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, false, file.errorString()};
    QByteArray bytes = file.read(maximumBytes);
    if (bytes.isNull() && file.error() != QFileDevice::NoError)
        return {{}, false, file.errorString()};
    // atEnd() after the read tells whether bytes were left over; only then can the last character
    // have been split.
    const bool truncated = !file.atEnd();
    if (truncated)
        bytes.chop(incompleteUtf8Tail(bytes));
    QString error;
    std::optional<QString> text = vellora::text::plainText(bytes, &error);
    if (!text)
        return {{}, truncated, error};
    return {std::move(*text), truncated, {}};
}

ImagePreview readImagePreview(const QString &path, int pixelSize, qint64 maximumPixels)
{
    QImageReader reader(path);
    // reader.size() reads only the header, so an oversized picture is refused before any pixels
    // are decoded.
    const QSize claimed = reader.size();
    if (claimed.isValid() && qint64(claimed.width()) * claimed.height() > maximumPixels)
        return {{}, ImagePreview::Failure::TooLarge, claimed};
    QImage image = imageThumbnail(path, pixelSize);
    if (image.isNull())
        return {{}, ImagePreview::Failure::Unreadable, claimed};
    return {std::move(image), ImagePreview::Failure::None, claimed};
}

} // namespace vellora::preview
