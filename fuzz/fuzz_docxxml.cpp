// Feeds arbitrary bytes to the reader of an Office Open XML document's main part.
#include "platform/text/documentxml.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    (void)vellora::text::documentXmlText(QByteArrayView(data, qsizetype(size)));
    return 0;
}
