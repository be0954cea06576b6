#pragma once

#include <QObject>

#include <atomic>

// Progress of a PDF rendering, from 0.0 to 1.0. The window's progress bar follows progressChanged;
// the renderer reads the start value from its own thread, hence the atomic.
class PrintProgress final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY progressChanged)

public:
    explicit PrintProgress(QObject *parent = nullptr);

    double progress() const;
    // Clamped to 0.0 … 1.0.
    void setProgress(double progress);

Q_SIGNALS:
    void progressChanged(double progress);

private:
    std::atomic<double> m_progress{0.0};
};
