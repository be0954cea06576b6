/*
 * Runs completeLogPDF on a QThread that start creates, sharing the snapshot, the cancellation flag
 * and the progress value with it. Progress and the result reach the owner as queued calls on the
 * runner's thread.
 */
#include "integrity/logexportrunner.h"

#include <QThread>

LogExportRunner::LogExportRunner(LogSnapshot snapshot, QObject *parent)
    : QObject(parent), m_snapshot(std::move(snapshot))
{}

// The flag is set first so the wait is short, because the thread uses the snapshot and this object
// until it returns.
LogExportRunner::~LogExportRunner()
{
    cancel();
    if (m_thread)
        m_thread->wait();
}

void LogExportRunner::start()
{
    m_thread.reset(QThread::create([this] {
        const QByteArray pdf = completeLogPDF(
            m_snapshot, [this](double done) { reportProgress(done); }, &m_cancelled);
        const bool cancelled = m_cancelled;
        // Queued after every progress report, so the owner hears the last one first.
        QMetaObject::invokeMethod(
            this,
            [this, pdf, cancelled] {
                // Joins the thread, which posted this call as its last step, so a slot that
                // destroys the runner leaves no thread running.
                m_thread->wait();
                // The records were only needed while the PDF was built.
                m_snapshot.records.clear();
                Q_EMIT finished(cancelled ? QByteArray() : pdf, cancelled);
            },
            Qt::QueuedConnection);
    }));
    m_thread->start();
}

void LogExportRunner::cancel()
{
    m_cancelled = true;
}

void LogExportRunner::reportProgress(double done)
{
    m_done = done;
    // Only one progress call is queued at a time, and reports in between only update m_done. For
    // example, 0.1, 0.2 and 0.3 arriving before it runs emit 0.3 once.
    if (m_progressPosted.exchange(true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The flag is cleared before emitting, so a report that arrives during the emission
            // queues a new call.
            m_progressPosted = false;
            Q_EMIT progressChanged(m_done);
        },
        Qt::QueuedConnection);
}
