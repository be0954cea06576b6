#pragma once

#include <QByteArray>
#include <QDir>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cstdlib>

// Helpers shared by the preview tests: fixtures, decoding the bytes the functions return, and
// comparing pictures.

inline QString previewFixture(const QString &name)
{
    return QStringLiteral(VELLORA_PREVIEW_FIXTURES "/") + name;
}

// The theme icon a 256 × 256-pixel preview of that kind is drawn from: Adwaita holds its
// full-colour MIME icons at 512 pixels.
inline QString adwaitaMimeIcon(const QString &name)
{
    return QStringLiteral("/usr/share/icons/Adwaita/512x512/mimetypes/") + name + QStringLiteral(".png");
}

inline bool isPng(const QByteArray &bytes)
{
    return bytes.startsWith(QByteArrayLiteral("\x89PNG\r\n\x1a\n"));
}

inline QImage decoded(const QByteArray &bytes, const char *format)
{
    return QImage::fromData(bytes, format);
}

// Whether JPEG bytes hold a progressive frame (SOF2). Outside markers every 0xFF byte of the
// coded data is followed by 0x00, so FF C2 can only be the marker.
inline bool isProgressiveJpeg(const QByteArray &bytes)
{
    return bytes.startsWith(QByteArrayLiteral("\xFF\xD8")) && bytes.contains(QByteArrayLiteral("\xFF\xC2"));
}

// The first value of the first quantisation table, -1 when there is none. libjpeg scales its
// base tables by quality; at quality 50 they are the base tables, whose luminance table starts
// with 16 (at 75 it is 8, at 25 it is 32).
inline int firstQuantiser(const QByteArray &bytes)
{
    const qsizetype marker = bytes.indexOf(QByteArrayLiteral("\xFF\xDB"));
    if (marker < 0 || marker + 5 >= bytes.size())
        return -1;
    return quint8(bytes.at(marker + 5));
}

// The largest difference of any channel of any pixel, both pictures premultiplied so that the
// colour of fully transparent pixels does not count; -1 when the sizes differ.
inline int maxPixelDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return -1;
    const QImage left = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage right = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int worst = 0;
    for (int y = 0; y < left.height(); ++y) {
        const auto *l = reinterpret_cast<const QRgb *>(left.constScanLine(y));
        const auto *r = reinterpret_cast<const QRgb *>(right.constScanLine(y));
        for (int x = 0; x < left.width(); ++x) {
            worst = std::max({worst, std::abs(qRed(l[x]) - qRed(r[x])), std::abs(qGreen(l[x]) - qGreen(r[x])),
                              std::abs(qBlue(l[x]) - qBlue(r[x])), std::abs(qAlpha(l[x]) - qAlpha(r[x]))});
        }
    }
    return worst;
}

// Whether the pixel is within `tolerance` of `colour` in every channel.
inline bool near(QRgb pixel, QColor colour, int tolerance = 12)
{
    return std::abs(qRed(pixel) - colour.red()) <= tolerance &&
           std::abs(qGreen(pixel) - colour.green()) <= tolerance &&
           std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
}

// The theme icon file drawn on a transparent square of `pixelSize`, as a reference.
inline QImage iconReference(const QString &file, int pixelSize)
{
    return QImage(file).scaled(pixelSize, pixelSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}
