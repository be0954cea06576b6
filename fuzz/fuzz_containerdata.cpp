// Feeds arbitrary bytes to the streaming decoder of the sealed container archive. A container it
// takes must archive again and read back the same; where the generic unarchiver and
// restoreContainer() take the bytes too, both must have built the same tree.
#include "model/containerdata.h"
#include "model/modelarchiving.h"
#include "model/velloracontainer.h"
#include "platform/keyed/keyedunarchiver.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    QString error;
    const std::shared_ptr<VelloraContainer> streamed = unarchiveContainerData(bytes, &error);
    if (streamed) {
        const QByteArray again = archiveContainerData(*streamed, &error);
        const std::shared_ptr<VelloraContainer> reread =
            again.isEmpty() ? nullptr : unarchiveContainerData(again, &error);
        if (!reread || !(archivedValue(*reread) == archivedValue(*streamed)))
            std::abort();
    }

    vellora::keyed::UnarchiveOptions options;
    options.customClasses = archivedClassNames();
    if (const std::optional<vellora::keyed::Value> contents =
            vellora::keyed::unarchive(bytes, options, nullptr)) {
        const vellora::keyed::Value *container = contents->value(u"container");
        const std::shared_ptr<VelloraContainer> restored =
            container ? restoreContainer(*container, &error) : nullptr;
        if (restored && (!streamed || !(archivedValue(*restored) == archivedValue(*streamed))))
            std::abort();
    }
    return 0;
}
