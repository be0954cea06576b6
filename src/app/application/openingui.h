#pragma once

#include "package/documentui.h"

class ApplicationController;

// What an archive asks for while it is read, before its window exists: alerts are
// application-modal, and there are no tables yet.
class OpeningUi final : public DocumentUi
{
public:
    explicit OpeningUi(ApplicationController &application) : m_application(application) {}

    int runModalAlert(const AlertRequest &alert) override;
    void setDocumentEdited(bool) override {}
    bool isKeyWindow() const override { return false; }
    bool showsTables() const override { return false; }
    std::optional<qint64> selectedGroupRow() const override { return std::nullopt; }
    std::optional<qint64> selectedDocumentRow() const override { return std::nullopt; }
    void selectGroupRow(std::optional<qint64>) override {}
    void selectDocumentRow(std::optional<qint64>) override {}
    std::optional<QString> chooseSaveLocation(const QString &) override { return std::nullopt; }
    std::optional<QString> chooseExportLocation(const SavePanelRequest &) override { return std::nullopt; }
    std::function<void()> applicationTermination() const override;
    void beep() override;

private:
    ApplicationController &m_application;
};
