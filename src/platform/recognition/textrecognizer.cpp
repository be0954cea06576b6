#include "platform/recognition/textrecognizer.h"

#include "platform/recognition/recognitionlanguages.h"

#include <QTransform>

#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>

using namespace Qt::StringLiterals;

namespace vellora::recognition {

namespace {

// Below this the orientation guess is too weak to turn a page by.
constexpr float MinOrientationConfidence = 1.5f;

// Pages without a plausible resolution of their own are taken as scanned at this one.
constexpr int AssumedDpi = 300;

std::unique_ptr<tesseract::TessBaseAPI> loadedEngine(const QString &languages, tesseract::PageSegMode mode)
{
    auto engine = std::make_unique<tesseract::TessBaseAPI>();
    // The engine's own progress and warning lines would reach the terminal of every program.
    engine->SetVariable("debug_file", "/dev/null");
    const QByteArray folder = languageDataFolder().toLocal8Bit();
    if (engine->Init(folder.constData(), languages.toLatin1().constData(), tesseract::OEM_LSTM_ONLY) != 0)
        return nullptr;
    engine->SetPageSegMode(mode);
    // Sauvola's local threshold: photos are lit unevenly, which a threshold for the whole page
    // turns into black areas or lost strokes.
    engine->SetVariable("thresholding_method", "2");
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
    if (m_orientation)
        m_orientation->End();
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
            *errorString = u"The language data for %1 in %2 could not be loaded."_s.arg(languages,
                                                                                        languageDataFolder());
        return nullptr;
    }
    // Orientation is told by a data set of its own; without it pages are read as they lie.
    if (!missingLanguageData(u"osd"_s).isEmpty())
        return recognizer;
    recognizer->m_orientation = loadedEngine(u"osd"_s, tesseract::PSM_OSD_ONLY);
    return recognizer;
}

QImage TextRecognizer::upright(const QImage &gray)
{
    if (!m_orientation)
        return gray;
    setPage(*m_orientation, gray);
    int degrees = 0;
    float confidence = 0;
    const char *script = nullptr;
    float scriptConfidence = 0;
    // A page with too little text to tell fails here and is read as it lies.
    if (!m_orientation->DetectOrientationScript(&degrees, &confidence, &script, &scriptConfidence) ||
        degrees == 0 || confidence < MinOrientationConfidence)
        return gray;
    // The answer is how far the page is turned clockwise; turning it back makes it upright.
    QImage turned = gray.transformed(QTransform().rotate(-degrees));
    turned.setDotsPerMeterX(gray.dotsPerMeterX());
    turned.setDotsPerMeterY(gray.dotsPerMeterY());
    return turned;
}

QString TextRecognizer::recognizePage(const QImage &page, const CancelCheck &cancelled)
{
    if (page.isNull() || cancelled())
        return {};
    const QImage gray = upright(page.convertToFormat(QImage::Format_Grayscale8));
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
