#pragma once

#include <QWidget>

class QProgressBar;

// Shown while an archive window starts: the application's name, its claim and a progress bar.
class WelcomeView final : public QWidget
{
    Q_OBJECT

public:
    explicit WelcomeView(QWidget *parent = nullptr);
    ~WelcomeView() override;

    double progress() const { return m_progress; }
    void setProgress(double progress);

private:
    QProgressBar *m_progressBar = nullptr;
    double m_progress = 0.0;
};
