#pragma once

#include <QImage>
#include <QString>

namespace vellora::preview {

// How a preview shows a file: PDF pages, a picture, text, or only its icon and facts.
enum class PreviewContent { Pdf, Image, Text, Other };

// From the file's name and its first bytes.
PreviewContent previewContentForFile(const QString &path);

// The start of a text file: at most `maximumBytes` of it are read, cut before a character that
// the limit would split. `error` is set (and `text` empty) when the bytes do not decode as text.
struct TextPreview
{
    QString text;
    bool truncated = false;
    QString error;
};
TextPreview readTextPreview(const QString &path, qint64 maximumBytes);

// A picture at its EXIF orientation, scaled down to fit a square of `pixelSize` pixels. A picture
// that claims more than `maximumPixels` pixels is refused before any of it is decoded.
struct ImagePreview
{
    enum class Failure { None, TooLarge, Unreadable };
    QImage image;
    Failure failure = Failure::None;
    // As the file claims it, before orientation.
    QSize claimedSize;
};
ImagePreview readImagePreview(const QString &path, int pixelSize, qint64 maximumPixels);

} // namespace vellora::preview
