// Feeds arbitrary bytes to the web archive reader: property list, resource and page.
#include "platform/text/webarchivetext.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    (void)vellora::text::webArchiveText(QByteArrayView(data, qsizetype(size)));
    return 0;
}
