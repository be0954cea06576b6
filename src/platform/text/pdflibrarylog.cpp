/*
 * Installs Poppler's debug and error handler once per process through std::call_once; each library
 * message then becomes a debug line in velloraLog, and later calls do nothing.
 */
#include "platform/text/pdflibrarylog.h"

#include "platform/system/systemlog.h"

#include <poppler-qt6.h>

#include <mutex>

namespace vellora::text {

void routePdfLibraryMessages()
{
    static std::once_flag routed;
    std::call_once(routed, [] {
        Poppler::setDebugErrorFunction(
            [](const QString &message, const QVariant &) {
                qCDebug(velloraLog, "PDF library: %s", qUtf8Printable(message));
            },
            QVariant());
    });
}

} // namespace vellora::text
