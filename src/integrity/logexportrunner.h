#pragma once

#include "integrity/logexport.h"

#include <QObject>

#include <atomic>
#include <memory>

class QThread;

// Builds the log PDF on a thread of its own and reports back on the thread that owns the runner:
// the share done while it runs, the PDF at the end. Destroying the runner cancels the build and
// waits for it, so that nothing runs on after the window that started it has gone.
class LogExportRunner final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LogExportRunner)

public:
    explicit LogExportRunner(LogSnapshot snapshot, QObject *parent = nullptr);
    ~LogExportRunner() override;

    void start();
    // The build stops at its next step; finished then reports it as cancelled.
    void cancel();

Q_SIGNALS:
    // Never falls back; reports arriving faster than the owner's thread takes them are merged.
    void progressChanged(double done);
    // `pdf` is empty when the build was cancelled.
    void finished(const QByteArray &pdf, bool cancelled);

private:
    void reportProgress(double done);

    LogSnapshot m_snapshot;
    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_cancelled{false};
    std::atomic<double> m_done{0.0};
    std::atomic<bool> m_progressPosted{false};
};
