#pragma once

// Pages of known text drawn as a scanner or a phone would deliver them, and the character error
// rate of a recognised text against the text drawn.

#include <QBuffer>
#include <QFontDatabase>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace testpages {

enum class Kind {
    Clean,
    UpsideDown, // scanned the wrong way round
    Noisy,      // speckles of a dusty scanner glass
    Tilted,     // a photo taken at an angle of 3°, unevenly lit
};

inline constexpr int Dpi = 300;

inline QStringList germanLines()
{
    using namespace Qt::StringLiterals;
    return {u"Rechnung Nr. 2024-117 vom 14. März 2024"_s, u"Büromöbel und Zubehör für die Geschäftsstelle"_s,
            u"Schreibtisch aus Eiche, höhenverstellbar"_s,
            u"Gesamtbetrag 1.234,56 EUR einschließlich Steuer"_s,
            u"Zahlbar innerhalb von vierzehn Tagen ohne Abzug"_s};
}

inline QStringList englishLines()
{
    using namespace Qt::StringLiterals;
    return {u"Invoice 4471 for consulting services"_s, u"Delivered to the harbour office in March"_s,
            u"Please transfer the amount within fourteen days"_s, u"Total due 987.65 GBP including tax"_s,
            u"Thank you for your order and kind regards"_s};
}

inline QFont pageFont()
{
    static const bool loaded = [] {
        QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
        return true;
    }();
    Q_UNUSED(loaded);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11 * Dpi / 72); // 11 pt
    return font;
}

// The lines drawn black on white, as wide as an A4 page at 300 dpi and as high as the text needs.
inline QImage cleanPage(const QStringList &lines)
{
    const QFont font = pageFont();
    const int lineHeight = QFontMetrics(font).lineSpacing() * 3 / 2;
    const int margin = Dpi / 2;
    QImage page(2480, 2 * margin + lineHeight * int(lines.size()), QImage::Format_Grayscale8);
    page.fill(Qt::white);
    page.setDotsPerMeterX(qRound(Dpi / 0.0254));
    page.setDotsPerMeterY(qRound(Dpi / 0.0254));
    QPainter painter(&page);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (qsizetype i = 0; i < lines.size(); ++i)
        painter.drawText(margin, margin + lineHeight * int(i + 1), lines[i]);
    return page;
}

inline QImage page(const QStringList &lines, Kind kind, quint32 seed = 7)
{
    QImage image = cleanPage(lines);
    QRandomGenerator random(seed);
    switch (kind) {
    case Kind::Clean:
        break;
    case Kind::UpsideDown:
        image = image.transformed(QTransform().rotate(180));
        break;
    case Kind::Noisy:
        for (int y = 0; y < image.height(); ++y) {
            uchar *row = image.scanLine(y);
            for (int x = 0; x < image.width(); ++x) {
                const quint32 roll = random.bounded(1000);
                if (roll < 15)
                    row[x] = uchar(random.bounded(256));
                else
                    row[x] = uchar(std::clamp(int(row[x]) + int(random.bounded(61)) - 30, 0, 255));
            }
        }
        break;
    case Kind::Tilted: {
        QImage turned(image.size() + QSize(200, 200), QImage::Format_Grayscale8);
        turned.fill(QColor(235, 235, 235));
        QPainter painter(&turned);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.translate(turned.width() / 2.0, turned.height() / 2.0);
        painter.rotate(3);
        painter.drawImage(QPointF(-image.width() / 2.0, -image.height() / 2.0), image);
        painter.end();
        // Light falls from the left.
        for (int y = 0; y < turned.height(); ++y) {
            uchar *row = turned.scanLine(y);
            for (int x = 0; x < turned.width(); ++x)
                row[x] = uchar(row[x] * (0.75 + 0.25 * x / turned.width()));
        }
        turned.setDotsPerMeterX(image.dotsPerMeterX());
        turned.setDotsPerMeterY(image.dotsPerMeterY());
        image = turned;
        break;
    }
    }
    return image;
}

inline QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A PDF whose one page is the picture and nothing else, as a scanner writes it.
inline QByteArray imageOnlyPdf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(Dpi);
    writer.setPageSize(
        QPageSize(QSizeF(image.width() * 25.4 / Dpi, image.height() * 25.4 / Dpi), QPageSize::Millimeter));
    writer.setPageMargins(QMarginsF());
    QPainter painter(&writer);
    painter.drawImage(QRect(QPoint(), image.size()), image);
    painter.end();
    return bytes;
}

inline QString normalized(const QString &text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return QString(text).replace(blanks, QStringLiteral(" ")).trimmed();
}

// Edits (insertions, deletions, substitutions) that turn the recognised text into the expected
// one, per expected character; runs of blanks count as one blank.
inline double characterErrorRate(const QString &expected, const QString &recognised)
{
    const QString a = normalized(expected);
    const QString b = normalized(recognised);
    if (a.isEmpty())
        return b.isEmpty() ? 0.0 : 1.0;
    std::vector<qsizetype> previous(size_t(b.size()) + 1), current(size_t(b.size()) + 1);
    for (qsizetype j = 0; j <= b.size(); ++j)
        previous[size_t(j)] = j;
    for (qsizetype i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const qsizetype substitution = previous[size_t(j - 1)] + (a[i - 1] == b[j - 1] ? 0 : 1);
            current[size_t(j)] =
                std::min({previous[size_t(j)] + 1, current[size_t(j - 1)] + 1, substitution});
        }
        std::swap(previous, current);
    }
    return double(previous[size_t(b.size())]) / double(a.size());
}

} // namespace testpages
