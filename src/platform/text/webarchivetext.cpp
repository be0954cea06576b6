/*
 * Pulls the readable text out of a web archive's main resource: the bytes are parsed as a binary
 * property list, the "WebMainResource" dictionary is looked up, and its data is either decoded as
 * plain text or handed to the HTML reader. Any missing or mistyped key along the way gives
 * nullopt.
 */
#include "platform/text/webarchivetext.h"

#include "platform/plist/plistio.h"
#include "platform/text/charsetdecoding.h"
#include "platform/text/htmltext.h"

using namespace Qt::StringLiterals;

namespace vellora::text {

std::optional<QString> webArchiveText(QByteArrayView bytes)
{
    // Only the binary property list format is read here, so an archive stored as XML is refused at
    // this step.
    const std::optional<plist::Value> archive = plist::readBinary(bytes);
    if (!archive || !archive->dictionaryPtr())
        return std::nullopt;
    const plist::Value *mainResource = archive->dictionaryPtr()->value(u"WebMainResource");
    if (!mainResource || !mainResource->dictionaryPtr())
        return std::nullopt;
    const plist::Dictionary &resource = *mainResource->dictionaryPtr();
    const plist::Value *data = resource.value(u"WebResourceData");
    if (!data || !data->dataPtr())
        return std::nullopt;
    const plist::Value *encoding = resource.value(u"WebResourceTextEncodingName");
    // A missing encoding name leaves the charset empty rather than failing.
    const QByteArray charset = encoding ? encoding->toString().toLatin1() : QByteArray();
    const plist::Value *type = resource.value(u"WebResourceMIMEType");
    // Only the exact type "text/plain" is decoded directly; any other type, or none at all, goes
    // through the HTML reader.
    if (type && type->toString() == "text/plain"_L1) {
        // An empty charset falls back to UTF-8. A failed decode gives an empty string, not
        // nullopt, so the archive still counts as read.
        return decodeCharset(*data->dataPtr(), charset.isEmpty() ? "UTF-8"_ba : charset,
                             InvalidBytes::Replace)
            .value_or(QString());
    }
    return htmlText(*data->dataPtr(), charset);
}

} // namespace vellora::text
