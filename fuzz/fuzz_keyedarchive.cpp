// Feeds arbitrary bytes to the keyed-archive unarchiver. Whatever it accepts must archive again,
// unarchive to an equal value and archive to the same bytes a second time. The strict options
// (no shared application objects) may only refuse what the lenient ones accept.
#include "platform/keyed/keyedarchiver.h"
#include "platform/keyed/keyedunarchiver.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;
using namespace vellora::keyed;

namespace {

UnarchiveOptions fuzzOptions(bool allowShared)
{
    UnarchiveOptions options;
    options.customClasses = {u"Note"_s,
                             u"VelloraContainer"_s,
                             u"VelloraGroup"_s,
                             u"VelloraDocument"_s,
                             u"VelloraLogObject"_s,
                             u"VelloraPreferences"_s};
    options.allowSharedCustomObjects = allowShared;
    // Small enough that a slow input shows up as a timeout, not as an out-of-memory kill.
    options.maxObjects = 200'000;
    options.maxTreeSize = 2'000'000;
    return options;
}

[[noreturn]] void fail(const char *what, const QString &detail = {})
{
    std::fprintf(stderr, "%s %s\n", what, qPrintable(detail));
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const UnarchiveOptions lenient = fuzzOptions(true);
    static const UnarchiveOptions strict = fuzzOptions(false);
    const QByteArrayView bytes(data, qsizetype(size));

    const std::optional<TopLevel> top = unarchiveTopLevel(bytes, lenient);
    const std::optional<TopLevel> strictTop = unarchiveTopLevel(bytes, strict);
    if (strictTop && (!top || *strictTop != *top))
        fail("strict decoding accepted what lenient decoding did not");
    if (!top)
        return 0;

    QString error;
    const QByteArray archived = archiveTopLevel(*top, &error);
    if (archived.isEmpty())
        fail("archiving a decoded value failed:", error);
    const std::optional<TopLevel> again = unarchiveTopLevel(archived, lenient, &error);
    if (!again)
        fail("our own archive did not decode:", error);
    if (*again != *top)
        fail("the decoded archive differs from the value archived");
    if (archiveTopLevel(*again) != archived)
        fail("archiving the same value twice gave different bytes");
    return 0;
}
