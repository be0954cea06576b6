// Feeds arbitrary bytes to the XML property-list reader. Whatever it accepts must write and read
// back to an equal value, in XML and in binary form, and writing it again must give the same XML.
#include "platform/plist/plistio.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace vellora::plist;
    const std::optional<Value> value = readXml(QByteArrayView(data, qsizetype(size)));
    if (!value)
        return 0;
    const QByteArray xml = writeXml(*value);
    if (xml.isEmpty())
        std::abort();
    const std::optional<Value> again = readXml(xml);
    if (!again || *again != *value || writeXml(*again) != xml)
        std::abort();
    const std::optional<Value> fromBinary = readBinary(writeBinary(*value));
    if (!fromBinary || *fromBinary != *value)
        std::abort();
    return 0;
}
