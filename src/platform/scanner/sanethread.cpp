#include "platform/scanner/sanethread.h"

#include "platform/system/systemlog.h"

#include <QCoreApplication>

#include <sane/sane.h>

namespace {

// Touched only on the scanner thread.
bool initialized = false;

} // namespace

std::shared_ptr<SaneThread> SaneThread::acquire()
{
    // Services are created and destroyed on the main thread.
    static std::weak_ptr<SaneThread> current;
    if (std::shared_ptr<SaneThread> running = current.lock())
        return running;
    auto *thread = new SaneThread;
    thread->setObjectName(QStringLiteral("scanner"));
    thread->start();
    std::shared_ptr<SaneThread> shared(thread, [](SaneThread *ending) {
        ending->quit();
        ending->wait();
        delete ending;
    });
    current = shared;
    return shared;
}

bool SaneThread::initialize()
{
    if (initialized)
        return true;
    SANE_Int version = 0;
    const SANE_Status status = sane_init(&version, nullptr);
    if (status != SANE_STATUS_GOOD) {
        qCWarning(velloraLog, "Scanner library did not start: %s", sane_strstatus(status));
        return false;
    }
    initialized = true;
    return true;
}

void SaneThread::run()
{
    exec();
    // Sessions handed over for deletion close their devices before the library ends.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (initialized) {
        sane_exit();
        initialized = false;
    }
}
