/*
 * Decides which file extensions recognition accepts and turns a file's bytes into one text.
 * forEachPage hands over each page: a page that carries its own text keeps it, every other page
 * goes through the TextRecognizer, and the cancel check is consulted after each page.
 */
#include "platform/recognition/recognizedfile.h"

#include "platform/recognition/pageimages.h"

#include <QImageReader>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace vellora::recognition {

bool isRecognizable(const QString &extension)
{
    // The extension is lowered and made Latin-1 so it compares with the lower-case byte names Qt
    // lists for its image formats. An empty extension is refused before any lookup.
    const QByteArray lower = extension.toLower().toLatin1();
    if (lower.isEmpty())
        return false;
    if (lower == "pdf")
        return true;
    // Pictures that are drawings rather than pages are left alone.
    if (lower == "svg" || lower == "svgz" || lower == "ico" || lower == "cur" || lower == "icns")
        return false;
    return QImageReader::supportedImageFormats().contains(lower);
}

RecognizedFile recognizeFile(const QByteArray &bytes, const QString &extension, TextRecognizer &recognizer,
                             const CancelCheck &cancelled)
{
    RecognizedFile result;
    QStringList pages;
    QString error;
    const bool read = forEachPage(
        bytes, extension,
        [&](const Page &page) {
            pages.append(page.text.isEmpty() ? recognizer.recognizePage(page.image, cancelled) : page.text);
            return !cancelled();
        },
        &error);
    // Cancellation is tested before the read result, so a walk stopped by the cancel check reports
    // Cancelled even when forEachPage also reports failure.
    if (cancelled()) {
        result.outcome = RecognizedFile::Outcome::Cancelled;
        return result;
    }
    if (!read) {
        result.outcome = RecognizedFile::Outcome::Unreadable;
        result.message = error;
        return result;
    }
    // Trimming after the join makes wholly blank pages count as NoText: two empty pages join to
    // "\n", which trims to nothing.
    result.text = pages.join(u'\n').trimmed();
    result.outcome = result.text.isEmpty() ? RecognizedFile::Outcome::NoText : RecognizedFile::Outcome::Text;
    return result;
}

} // namespace vellora::recognition
