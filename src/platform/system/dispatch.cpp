#include "platform/system/dispatch.h"

KVDispatch &KVDispatch::sharedQueues()
{
    static KVDispatch queues;
    return queues;
}

KVDispatch::KVDispatch()
{
    m_serial.setMaxThreadCount(1);
    // The thread stays, so that the queue keeps one thread for the life of the process.
    m_serial.setExpiryTimeout(-1);
}
