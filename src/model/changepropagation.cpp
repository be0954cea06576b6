#include "model/changepropagation.h"

#include "model/parentnode.h"

#include <QCoreApplication>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>

#include <utility>

namespace {

// The nodes waiting for their call, in the order they were asked for. A flush delivers the
// nodes that were waiting when it began; the calls those make in turn wait for the next flush,
// so every level of the tree is one turn further away.
class Propagator
{
public:
    void schedule(ParentNode *parent)
    {
        QMutexLocker locker(&m_mutex);
        // Asked again while still waiting: the earlier request is replaced by this one.
        m_delivering.removeOne(parent);
        m_pending.removeOne(parent);
        m_pending.append(parent);
        if (m_flushPosted)
            return;
        QCoreApplication *app = QCoreApplication::instance();
        if (!app)
            return;
        m_flushPosted = true;
        QMetaObject::invokeMethod(
            app, [this] { flush(); }, Qt::QueuedConnection);
    }

    void cancel(ParentNode *parent)
    {
        QMutexLocker locker(&m_mutex);
        m_pending.removeOne(parent);
        m_delivering.removeOne(parent);
    }

private:
    void flush()
    {
        QMutexLocker locker(&m_mutex);
        m_flushPosted = false;
        m_delivering = std::exchange(m_pending, {});
        // Taken one at a time, so that a node that an earlier call destroyed or asked for
        // again is no longer among them.
        while (!m_delivering.isEmpty()) {
            ParentNode *parent = m_delivering.takeFirst();
            locker.unlock();
            parent->valuesChanged();
            locker.relock();
        }
    }

    QMutex m_mutex;
    QList<ParentNode *> m_pending;
    QList<ParentNode *> m_delivering;
    bool m_flushPosted = false;
};

Propagator &propagator()
{
    static Propagator instance;
    return instance;
}

} // namespace

void scheduleValuesChanged(ParentNode *parent)
{
    if (parent)
        propagator().schedule(parent);
}

void cancelValuesChanged(ParentNode *parent)
{
    propagator().cancel(parent);
}

ParentNode::~ParentNode()
{
    if (m_link)
        m_link->store(nullptr, std::memory_order_release);
    cancelValuesChanged(this);
}

ParentNode::Link ParentNode::link()
{
    // Children may be attached from more than one thread; links are made rarely, once per parent.
    static QMutex linkMutex;
    const QMutexLocker locker(&linkMutex);
    if (!m_link)
        m_link = std::make_shared<std::atomic<ParentNode *>>(this);
    return m_link;
}
