/*
 * Picks a text extractor by file extension and returns the file's text for search, or empty text
 * on any failure. PDF files are size-checked and handed over by path. Plain text is read up to
 * MaxTextFileSize and decoded by plainText, with failures logged. The other known formats are read
 * whole into memory and passed to the Reader that readerFor returns.
 */
#include "platform/text/contentstring.h"

#include "platform/system/systemlog.h"
#include "platform/text/htmltext.h"
#include "platform/text/officedocument.h"
#include "platform/text/pdftext.h"
#include "platform/text/plaintext.h"
#include "platform/text/regularfile.h"
#include "platform/text/rtftext.h"
#include "platform/text/textlimits.h"
#include "platform/text/webarchivetext.h"
#include "platform/text/worddocument.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace vellora::text {

namespace {

using Reader = std::optional<QString> (*)(QByteArrayView);

// Lets htmlText be returned as a Reader.
std::optional<QString> htmlReader(QByteArrayView bytes)
{
    return htmlText(bytes);
}

// Readers of formats that are read whole into memory.
Reader readerFor(const QString &extension)
{
    if (extension == "doc"_L1)
        return wordDocumentText;
    if (extension == "docx"_L1)
        return officeDocumentText;
    if (extension == "rtf"_L1)
        return rtfText;
    if (extension == "html"_L1 || extension == "htm"_L1)
        return htmlReader;
    if (extension == "webarchive"_L1)
        return webArchiveText;
    return nullptr;
}

bool isPlainText(const QString &extension)
{
    static const QStringList extensions = {u"txt"_s, u"md"_s, u"xml"_s, u"eml"_s};
    return extensions.contains(extension);
}

QString pdfFileText(const QString &path)
{
    QString error;
    const std::optional<qint64> size = regularFileSize(path, &error);
    // An empty file, or one larger than MaxAnyFileSize, gives empty text without pdfText ever
    // opening it; the error text is not used.
    if (!size || *size == 0 || *size > MaxAnyFileSize)
        return {};
    return pdfText(path);
}

QString plainFileText(const QString &path)
{
    QString error;
    std::optional<QString> text;
    // error is filled by whichever step failed, reading or decoding, and that message is logged.
    if (const std::optional<QByteArray> bytes = readRegularFile(path, MaxTextFileSize, &error))
        text = plainText(*bytes, &error);
    if (!text) {
        qCWarning(velloraLog, "encError: %s", qUtf8Printable(error));
        return {};
    }
    return *text;
}

} // namespace

QString contenStringFromURL(const QString &path, const QString &extension)
{
    if (extension == "pdf"_L1)
        return pdfFileText(path);
    if (isPlainText(extension))
        return plainFileText(path);
    const Reader reader = readerFor(extension);
    if (!reader)
        return {};
    QString error;
    const std::optional<QByteArray> bytes = readRegularFile(path, MaxTextFileSize, &error);
    // An empty file gives empty text without calling the reader, and a reader's nullopt also
    // becomes empty text.
    if (!bytes || bytes->isEmpty())
        return {};
    return reader(*bytes).value_or(QString());
}

} // namespace vellora::text
