/*
 * Inflates word/document.xml from the ZIP bytes, up to MaxDocumentXmlSize, and reads it with
 * documentXmlText; nullopt when that entry cannot be had.
 */
#include "platform/text/officedocument.h"

#include "platform/text/documentxml.h"
#include "platform/text/textlimits.h"
#include "platform/text/zipentry.h"

namespace vellora::text {

std::optional<QString> officeDocumentText(QByteArrayView bytes)
{
    const std::optional<QByteArray> xml = zipEntry(bytes, "word/document.xml", MaxDocumentXmlSize);
    if (!xml)
        return std::nullopt;
    return documentXmlText(*xml);
}

} // namespace vellora::text
