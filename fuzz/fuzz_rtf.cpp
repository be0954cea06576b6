// Feeds arbitrary bytes to the RTF reader.
#include "platform/text/rtftext.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<QString> text = vellora::text::rtfText(QByteArrayView(data, qsizetype(size)));
    // Every character comes from at least one byte of the file.
    if (text && text->size() > qsizetype(size))
        __builtin_trap();
    return 0;
}
