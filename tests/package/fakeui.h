/*
 * A test double for the archive controller's window that records every request and answers from
 * public fields set beforehand. Alerts and export panels are appended in call order. Row
 * selections update the row that the selected…Row getters report and are logged as strings such as
 * "group:2" or "document:none", so a test can compare the whole sequence. Each function handed out
 * for application termination increments the shared terminations counter.
 */
#pragma once

#include "package/documentui.h"

#include <QList>

#include <memory>

// Records what the archive controller asks of its window and answers as told.
class FakeUi final : public DocumentUi
{
public:
    int runModalAlert(const AlertRequest &alert) override
    {
        alerts.append(alert);
        return alertAnswer;
    }
    void setDocumentEdited(bool edited) override { editedMark = edited; }
    bool isKeyWindow() const override { return keyWindow; }
    std::optional<qint64> selectedGroupRow() const override { return groupRow; }
    std::optional<qint64> selectedDocumentRow() const override { return documentRow; }
    void selectGroupRow(std::optional<qint64> row) override
    {
        groupRow = row;
        selections.append(u"group:" + (row ? QString::number(*row) : QStringLiteral("none")));
    }
    void selectDocumentRow(std::optional<qint64> row) override
    {
        documentRow = row;
        selections.append(u"document:" + (row ? QString::number(*row) : QStringLiteral("none")));
    }
    std::optional<QString> chooseSaveLocation(const QString &) override { return saveLocation; }
    std::optional<QString> chooseExportLocation(const SavePanelRequest &panel) override
    {
        savePanels.append(panel);
        return exportLocation;
    }
    // Counts into a counter of its own, which outlives this object.
    std::function<void()> applicationTermination() const override
    {
        return [count = terminations] { ++*count; };
    }
    void beep() override {}

    QList<AlertRequest> alerts;
    // The alert answer defaults to the first button.
    int alertAnswer = AlertFirstButtonReturn;
    bool editedMark = false;
    bool keyWindow = true;
    std::optional<qint64> groupRow;
    std::optional<qint64> documentRow;
    QStringList selections;
    std::optional<QString> saveLocation;
    QList<SavePanelRequest> savePanels;
    std::optional<QString> exportLocation;
    std::shared_ptr<int> terminations = std::make_shared<int>(0);
};
