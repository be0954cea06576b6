/*
 * Registers itself as the dialog presenter instance for its lifetime and answers from queued
 * answers, oldest first; with none queued an alert returns AlertFirstButtonReturn and a file panel
 * an empty list. Tests fill alertAnswers and fileAnswers before the code under test asks, and read
 * alerts and fileRequests afterwards.
 */
#pragma once

#include "app/common/dialogpresenter.h"

#include <QList>

// Answers alerts and panels without showing them and records what was asked.
class FakeDialogPresenter final : public DialogPresenter
{
public:
    FakeDialogPresenter() { setInstance(this); }
    ~FakeDialogPresenter() override { setInstance(nullptr); }

    QList<AlertRequest> alerts;
    QList<int> alertAnswers;
    QList<FileRequest> fileRequests;
    QList<QStringList> fileAnswers;

protected:
    int runAlert(QWidget *, const AlertRequest &alert) override
    {
        alerts.append(alert);
        return alertAnswers.isEmpty() ? AlertFirstButtonReturn : alertAnswers.takeFirst();
    }
    QStringList chooseFiles(QWidget *, const FileRequest &request) override
    {
        fileRequests.append(request);
        return fileAnswers.isEmpty() ? QStringList() : fileAnswers.takeFirst();
    }
};
