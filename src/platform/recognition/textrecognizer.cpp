#include "platform/recognition/textrecognizer.h"

#include "platform/recognition/recognitionlanguages.h"

#include <QList>
#include <QTransform>

#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/pageiterator.h>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace vellora::recognition {

namespace {

// Pages without a plausible resolution of their own are taken as scanned at this one.
constexpr int AssumedDpi = 300;

// The lines read both ways up to tell a page's orientation, the widest of the page.
constexpr int OrientationProbeLines = 3;

// Upside down wins only by this many points of mean confidence, so that a page of poor print
// is not turned by chance.
constexpr int OrientationMargin = 10;

// How far the paper's brightness may vary across the page before it counts as unevenly lit.
constexpr int MaxEvenLightRange = 24;

// Whether the paper is much brighter in some parts of the page than in others, as in a photo: the
// brightness of the paper (the 90th percentile of a block's pixels, past the text) is compared
// across 4 × 4 blocks.
bool isUnevenlyLit(const QImage &gray)
{
    constexpr int Blocks = 4;
    constexpr int Step = 4;
    int brightest = 0;
    int darkest = 255;
    for (int by = 0; by < Blocks; ++by) {
        for (int bx = 0; bx < Blocks; ++bx) {
            std::array<int, 256> histogram{};
            int count = 0;
            for (int y = by * gray.height() / Blocks; y < (by + 1) * gray.height() / Blocks; y += Step) {
                const uchar *row = gray.constScanLine(y);
                for (int x = bx * gray.width() / Blocks; x < (bx + 1) * gray.width() / Blocks; x += Step) {
                    ++histogram[row[x]];
                    ++count;
                }
            }
            if (count == 0)
                continue;
            int level = 0;
            for (int seen = 0; level < 255 && seen + histogram[size_t(level)] < count * 9 / 10; ++level)
                seen += histogram[size_t(level)];
            brightest = std::max(brightest, level);
            darkest = std::min(darkest, level);
        }
    }
    return brightest - darkest > MaxEvenLightRange;
}

std::unique_ptr<tesseract::TessBaseAPI> loadedEngine(const QString &languages, tesseract::PageSegMode mode)
{
    auto engine = std::make_unique<tesseract::TessBaseAPI>();
    // The engine's own progress and warning lines would reach the terminal of every program.
    engine->SetVariable("debug_file", "/dev/null");
    const QByteArray folder = languageDataFolder().toLocal8Bit();
    if (engine->Init(folder.constData(), languages.toLatin1().constData(), tesseract::OEM_LSTM_ONLY) != 0)
        return nullptr;
    engine->SetPageSegMode(mode);
    return engine;
}

void setPage(tesseract::TessBaseAPI &engine, const QImage &gray)
{
    engine.SetImage(gray.constBits(), gray.width(), gray.height(), 1, int(gray.bytesPerLine()));
    const int dpi = qRound(gray.dotsPerMeterX() * 0.0254);
    engine.SetSourceResolution(dpi >= 70 && dpi <= 2400 ? dpi : AssumedDpi);
}

bool askCancel(void *check, int)
{
    return (*static_cast<const CancelCheck *>(check))();
}

} // namespace

TextRecognizer::TextRecognizer() = default;

TextRecognizer::~TextRecognizer()
{
    if (m_text)
        m_text->End();
}

std::unique_ptr<TextRecognizer> TextRecognizer::create(const QString &languages, QString *errorString)
{
    const QString missing = missingLanguageData(languages);
    if (!missing.isEmpty()) {
        if (errorString)
            *errorString = missing;
        return nullptr;
    }
    std::unique_ptr<TextRecognizer> recognizer(new TextRecognizer);
    recognizer->m_text = loadedEngine(languages, tesseract::PSM_AUTO);
    if (!recognizer->m_text) {
        if (errorString)
            *errorString =
                u"The language data for %1 in %2 could not be loaded."_s.arg(languages, languageDataFolder());
        return nullptr;
    }
    return recognizer;
}

int TextRecognizer::lineConfidence(const QImage &line)
{
    setPage(*m_text, line);
    const int confidence = m_text->Recognize(nullptr) == 0 ? m_text->MeanTextConf() : 0;
    m_text->Clear();
    return confidence;
}

QImage TextRecognizer::upright(const QImage &gray)
{
    // The layout shows where the lines are whichever way up the page lies; a few of them read both
    // ways tell which way is up, at a small part of the cost of reading the page twice. (The
    // engine's own orientation data would double its memory.)
    setPage(*m_text, gray);
    const std::unique_ptr<tesseract::PageIterator> layout(m_text->AnalyseLayout());
    QList<QRect> lines;
    if (layout && !layout->Empty(tesseract::RIL_TEXTLINE)) {
        do {
            int left = 0, top = 0, right = 0, bottom = 0;
            if (layout->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom))
                lines.append(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
        } while (layout->Next(tesseract::RIL_TEXTLINE));
    }
    m_text->Clear();
    std::sort(lines.begin(), lines.end(),
              [](const QRect &a, const QRect &b) { return a.width() > b.width(); });
    m_text->SetPageSegMode(tesseract::PSM_SINGLE_LINE);
    int up = 0;
    int down = 0;
    for (const QRect &line : lines.mid(0, OrientationProbeLines)) {
        const QImage crop = gray.copy(line);
        up += lineConfidence(crop);
        down += lineConfidence(crop.transformed(QTransform().rotate(180)));
    }
    m_text->SetPageSegMode(tesseract::PSM_AUTO);
    const qsizetype probed = std::min<qsizetype>(lines.size(), OrientationProbeLines);
    if (probed == 0 || down <= up + OrientationMargin * probed)
        return gray;
    QImage turned = gray.transformed(QTransform().rotate(180));
    turned.setDotsPerMeterX(gray.dotsPerMeterX());
    turned.setDotsPerMeterY(gray.dotsPerMeterY());
    return turned;
}

QString TextRecognizer::recognizePage(const QImage &page, const CancelCheck &cancelled)
{
    if (page.isNull() || cancelled())
        return {};
    const QImage gray = upright(page.convertToFormat(QImage::Format_Grayscale8));
    // Unevenly lit pages get Sauvola's threshold, which follows the light from place to place; one
    // threshold for the whole page would blacken their dark parts or lose strokes in the bright
    // ones. On evenly lit pages Otsu's is better: it does not turn specks of dust into marks.
    m_text->SetVariable("thresholding_method", isUnevenlyLit(gray) ? "2" : "0");
    setPage(*m_text, gray);
    tesseract::ETEXT_DESC monitor;
    monitor.cancel = askCancel;
    monitor.cancel_this = const_cast<CancelCheck *>(&cancelled);
    const int failed = m_text->Recognize(&monitor);
    if (failed != 0 || cancelled()) {
        m_text->Clear();
        return {};
    }
    const std::unique_ptr<char[]> text(m_text->GetUTF8Text());
    m_text->Clear();
    return text ? QString::fromUtf8(text.get()).trimmed() : QString();
}

} // namespace vellora::recognition
