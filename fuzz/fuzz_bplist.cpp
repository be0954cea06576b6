// Feeds arbitrary bytes to the binary property-list reader. Whatever it accepts must write and
// read back to an equal value, and writing that again must give the same bytes.
#include "platform/plist/plistio.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace vellora::plist;
    const std::optional<Value> value = readBinary(QByteArrayView(data, qsizetype(size)));
    if (!value)
        return 0;
    const QByteArray written = writeBinary(*value);
    if (written.isEmpty())
        std::abort();
    const std::optional<Value> again = readBinary(written);
    if (!again || *again != *value)
        std::abort();
    if (writeBinary(*again) != written)
        std::abort();
    return 0;
}
