#pragma once

#include <QImage>
#include <QString>

#include <functional>
#include <memory>

namespace tesseract {
class TessBaseAPI;
}

namespace vellora::recognition {

// Asked now and then while a page is recognised; answering true stops the work.
using CancelCheck = std::function<bool()>;

// One recognition engine with its language data loaded. Loading takes a moment, so an engine
// recognises many pages; it is used by one thread at a time.
class TextRecognizer final
{
public:
    // An engine for the languages ("deu+eng"); nullptr and the reason when their data is missing
    // or cannot be loaded.
    [[nodiscard]] static std::unique_ptr<TextRecognizer> create(const QString &languages,
                                                                QString *errorString);
    ~TextRecognizer();
    TextRecognizer(const TextRecognizer &) = delete;
    TextRecognizer &operator=(const TextRecognizer &) = delete;

    // The text of the page, read after turning the page upright when it lies upside down. Empty when the page
    // holds no text or `cancelled` stopped the work.
    [[nodiscard]] QString recognizePage(const QImage &page, const CancelCheck &cancelled);

private:
    TextRecognizer();
    // The page turned upright as far as its orientation can be told.
    QImage upright(const QImage &gray);
    // The engine's mean confidence (0 to 100) in its reading of one line of text.
    int lineConfidence(const QImage &line);

    std::unique_ptr<tesseract::TessBaseAPI> m_text;
};

} // namespace vellora::recognition
