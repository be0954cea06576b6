/*
 * Schedules the tag write on a single-shot timer owned by the application object, so it runs on
 * the main thread after the scaled delay; path and tags are captured by value.
 */
#include "platform/system/delayedfiletags.h"

#include "platform/system/delays.h"
#include "platform/system/filetags.h"
#include "platform/system/systemlog.h"

#include <QCoreApplication>
#include <QTimer>

using namespace std::chrono_literals;

void writeFileTagsLater(const QString &path, const QStringList &tags)
{
    QTimer::singleShot(scaledDelay(180ms), QCoreApplication::instance(), [path, tags] {
        QString error;
        if (!writeFileTags(path, tags, &error)) {
            // An empty error string skips only the first warning.
            if (!error.isEmpty())
                qCWarning(velloraLog, "NSURLTagNamesKey.Error: %s", qUtf8Printable(error));
            qCWarning(velloraLog, "ERRORwritingTags!");
        }
    });
}
