// Feeds arbitrary bytes to the readers of an archive's own files: the database file, the sealed
// container inside it and a record's package entry. Whatever reads must survive a round trip.
#include "model/modelarchiving.h"
#include "model/packageentry.h"
#include "model/velloracontainer.h"
#include "package/databasefile.h"
#include "platform/keyed/keyedunarchiver.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    if (const std::optional<DatabaseFile> database = decodeDatabaseFile(bytes, nullptr)) {
        const QByteArray again = encodeDatabaseFile(*database, nullptr);
        const std::optional<DatabaseFile> reread = decodeDatabaseFile(again, nullptr);
        if (!reread || reread->companyData != database->companyData || reread->host != database->host)
            std::abort();
    }

    if (const std::optional<vellora::keyed::Value> contents =
            vellora::keyed::unarchive(bytes, archiveUnarchiveOptions(), nullptr)) {
        if (const vellora::keyed::Value *container = contents->value(u"container")) {
            QString error;
            if (const auto restored = restoreContainer(*container, &error)) {
                if (!restoreContainer(archivedValue(*restored), &error))
                    std::abort();
            }
        }
    }

    if (const std::optional<PackageEntry> entry = decodePackageEntry(bytes)) {
        const std::optional<PackageEntry> reread = decodePackageEntry(encodePackageEntry(*entry));
        if (!reread || reread->data != entry->data || reread->fileIcon != entry->fileIcon)
            std::abort();
    }
    return 0;
}
