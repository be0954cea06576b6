/*
 * Runs runExport on a thread made with QThread::create and relays its progress and outcome to the
 * runner's own thread through queued calls. The worker keeps the latest counts in atomics and
 * posts a delivery only when none is pending. The destructor sets the cancel flag before waiting,
 * so the thread stops at its next step.
 */
#include "manage/exportrunner.h"

#include <QThread>

ExportRunner::ExportRunner(ExportPlan plan, QObject *parent) : QObject(parent), m_plan(std::move(plan)) {}

ExportRunner::~ExportRunner()
{
    cancel();
    if (m_thread)
        m_thread->wait();
}

void ExportRunner::start()
{
    m_thread.reset(QThread::create([this] {
        const ExportOutcome outcome = runExport(
            m_plan, m_cancelled, [this](qsizetype done, qsizetype total) { reportProgress(done, total); });
        // Queued after every progress report, so the owner hears the last one first.
        QMetaObject::invokeMethod(
            this,
            [this, outcome] {
                // The worker posted this call just before returning, so this wait is short and
                // ensures the thread has ended before the owner may delete the runner.
                m_thread->wait();
                Q_EMIT finished(outcome);
            },
            Qt::QueuedConnection);
    }));
    m_thread->start();
}

void ExportRunner::cancel()
{
    m_cancelled = true;
}

void ExportRunner::reportProgress(qsizetype done, qsizetype total)
{
    m_done = done;
    m_total = total;
    if (m_progressPosted.exchange(true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before emitting, so a report arriving meanwhile posts a new delivery instead
            // of being lost.
            m_progressPosted = false;
            Q_EMIT progressChanged(m_done, m_total);
        },
        Qt::QueuedConnection);
}
