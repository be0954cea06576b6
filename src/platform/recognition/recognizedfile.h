#pragma once

#include "platform/recognition/textrecognizer.h"

#include <QByteArray>
#include <QString>

namespace vellora::recognition {

// Whether recognition can read files of this extension: PDF and the image formats Qt reads.
[[nodiscard]] bool isRecognizable(const QString &extension);

struct RecognizedFile
{
    enum class Outcome {
        Text,       // text was found
        NoText,     // the pages were read and hold no text
        Unreadable, // the bytes hold no readable page; `message` says why
        Cancelled,
    };
    Outcome outcome = Outcome::NoText;
    QString text;
    QString message;
};

// The text of every page of the file, pages in order and joined by newlines. PDF pages that carry
// text keep it; the others are recognised.
[[nodiscard]] RecognizedFile recognizeFile(const QByteArray &bytes, const QString &extension,
                                           TextRecognizer &recognizer, const CancelCheck &cancelled);

} // namespace vellora::recognition
