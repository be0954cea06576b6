#include "platform/text/documentxml.h"

#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace vellora::text {

namespace {

constexpr auto WordNamespace = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"_L1;
constexpr auto CompatibilityNamespace = "http://schemas.openxmlformats.org/markup-compatibility/2006"_L1;

} // namespace

std::optional<QString> documentXmlText(QByteArrayView xml)
{
    // Wraps the bytes without copying them; the reader has no view constructor in Qt 6.4.
    QXmlStreamReader reader(QByteArray::fromRawData(xml.data(), xml.size()));
    QString text;
    // Texts of deleted runs (tracked changes) are "w:delText", which is not read.
    bool inText = false;
    // "w:tab" also names a tab stop inside "w:tabs", which is no character.
    bool inTabStops = false;
    // A text box is stored twice, once for newer readers and once as a fallback: read it once.
    int fallbackDepth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        const bool compatibility = reader.namespaceUri() == CompatibilityNamespace;
        if (compatibility && reader.name() == "Fallback"_L1) {
            if (token == QXmlStreamReader::StartElement)
                ++fallbackDepth;
            else if (token == QXmlStreamReader::EndElement)
                --fallbackDepth;
            continue;
        }
        if (fallbackDepth > 0)
            continue;
        switch (token) {
        case QXmlStreamReader::StartElement: {
            if (reader.namespaceUri() != WordNamespace)
                break;
            const QStringView name = reader.name();
            if (name == "t"_L1)
                inText = true;
            else if (name == "tabs"_L1)
                inTabStops = true;
            else if (name == "tab"_L1 && !inTabStops)
                text.append(u'\t');
            else if (name == "br"_L1 || name == "cr"_L1)
                text.append(u'\n');
            break;
        }
        case QXmlStreamReader::EndElement: {
            if (reader.namespaceUri() != WordNamespace)
                break;
            const QStringView name = reader.name();
            if (name == "t"_L1)
                inText = false;
            else if (name == "tabs"_L1)
                inTabStops = false;
            else if (name == "p"_L1)
                text.append(u'\n');
            break;
        }
        case QXmlStreamReader::Characters:
            if (inText)
                text.append(reader.text());
            break;
        default:
            break;
        }
    }
    if (reader.hasError())
        return std::nullopt;
    return text;
}

} // namespace vellora::text
