#pragma once

#include <QThreadPool>

// The application's background queues. There is one serial queue: work submitted to it runs
// on one worker thread, one item after the other, in the order submitted.
class KVDispatch final
{
public:
    static KVDispatch &sharedQueues();

    QThreadPool &serialQueue() { return m_serial; }

private:
    KVDispatch();

    QThreadPool m_serial;
};
