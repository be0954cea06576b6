// Feeds arbitrary bytes to the Word 97 reader: compound file, header and piece table.
#include "platform/text/worddocument.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<QString> text =
        vellora::text::wordDocumentText(QByteArrayView(data, qsizetype(size)));
    // The text comes out of the file's own bytes: it can never be longer than they are.
    if (text && text->size() > qsizetype(size))
        __builtin_trap();
    return 0;
}
