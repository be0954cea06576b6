#pragma once

#include "manage/exportjob.h"

#include <QObject>

#include <atomic>
#include <memory>

class QThread;

// Runs an export on a thread of its own and reports back on the thread that owns the runner: its
// progress while it runs, its outcome at the end. Destroying the runner cancels the export and
// waits for it, so that nothing runs on after the window that started it has gone.
class ExportRunner final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExportRunner)

public:
    explicit ExportRunner(ExportPlan plan, QObject *parent = nullptr);
    ~ExportRunner() override;

    void start();
    // The export stops at its next step and takes back what it wrote.
    void cancel();

Q_SIGNALS:
    // Never falls back; reports arriving faster than the owner's thread takes them are merged.
    void progressChanged(qsizetype done, qsizetype total);
    void finished(const ExportOutcome &outcome);

private:
    void reportProgress(qsizetype done, qsizetype total);

    ExportPlan m_plan;
    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_cancelled{false};
    std::atomic<qsizetype> m_done{0};
    std::atomic<qsizetype> m_total{0};
    std::atomic<bool> m_progressPosted{false};
};
