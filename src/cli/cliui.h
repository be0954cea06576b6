#pragma once

#include "package/documentui.h"

// The archive controller's window services on a terminal: alerts go to standard error and are
// answered by the command's options; there are no tables and no window.
class CliUi final : public DocumentUi
{
public:
    // Whether an archive that another computer or user holds open may be taken over.
    explicit CliUi(bool takeOver = false) : m_takeOver(takeOver) {}

    int runModalAlert(const AlertRequest &alert) override;
    void setDocumentEdited(bool) override {}
    bool isKeyWindow() const override { return true; }
    // Without tables the selection saved by the window stays as it is.
    bool showsTables() const override { return false; }
    std::optional<qint64> selectedGroupRow() const override { return std::nullopt; }
    std::optional<qint64> selectedDocumentRow() const override { return std::nullopt; }
    void selectGroupRow(std::optional<qint64>) override {}
    void selectDocumentRow(std::optional<qint64>) override {}
    // A new archive goes where the command line says; there is no panel to ask.
    std::optional<QString> chooseSaveLocation(const QString &) override { return m_saveLocation; }
    void setSaveLocation(const QString &path) { m_saveLocation = path; }
    // The commands name their output files on the command line.
    std::optional<QString> chooseExportLocation(const SavePanelRequest &) override { return std::nullopt; }
    // A command that is refused ends with its exit status; nothing quits behind its back.
    std::function<void()> applicationTermination() const override
    {
        return [] {};
    }
    void beep() override {}

private:
    bool m_takeOver;
    std::optional<QString> m_saveLocation;
};
