#include "platform/plist/plistio.h"

#include "platform/plist/bplistformat.h"

namespace vellora::plist {

std::optional<Value> read(QByteArrayView bytes, QString *errorString)
{
    // Any "bplist" header goes to the binary reader, which names the versions it cannot read.
    if (bytes.startsWith(bplist::Magic.first(6)))
        return readBinary(bytes, errorString);
    return readXml(bytes, errorString);
}

} // namespace vellora::plist
