#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// An alert as the controller asks for it; its texts are already translated.
struct AlertRequest
{
    enum class Style { Warning, Critical };

    Style style = Style::Critical;
    QString title;
    QString text;
    // The first button answers 1000, the second 1001, and so on.
    QStringList buttons;
};

// A save panel for a file that the archive produces; its texts are already translated.
struct SavePanelRequest
{
    QString title;
    QString proposedName;
    // The extension the chosen file must have, without the dot ("pdf").
    QString allowedFileType;
};

inline constexpr int AlertFirstButtonReturn = 1000;
inline constexpr int AlertSecondButtonReturn = 1001;

// What the archive controller needs of its window and of the application. The window layer
// implements it; tests and the command-line tool provide their own.
class DocumentUi
{
public:
    virtual ~DocumentUi() = default;

    // Shows the alert and waits for the answer (1000 for the first button, …).
    virtual int runModalAlert(const AlertRequest &alert) = 0;
    // The window's mark for unsaved changes.
    virtual void setDocumentEdited(bool edited) = 0;
    virtual bool isKeyWindow() const = 0;

    // Whether there are groups and documents tables whose selection is saved with the archive.
    virtual bool showsTables() const { return true; }
    // Selected rows of the groups and documents tables; nullopt when nothing is selected.
    virtual std::optional<qint64> selectedGroupRow() const = 0;
    virtual std::optional<qint64> selectedDocumentRow() const = 0;
    virtual void selectGroupRow(std::optional<qint64> row) = 0;
    virtual void selectDocumentRow(std::optional<qint64> row) = 0;

    // Where a never-saved archive goes when it is saved (the save panel); nullopt when the user
    // cancels. `proposedName` is the archive's title.
    virtual std::optional<QString> chooseSaveLocation(const QString &proposedName) = 0;
    // Where an exported file goes; nullopt when the user cancels.
    virtual std::optional<QString> chooseExportLocation(const SavePanelRequest &panel) = 0;

    // What asks the application to quit a little later, when this object and its archive may be
    // gone (an archive refused at opening has no window to keep them): a callable that holds
    // neither. By default it leaves the application's event loop.
    virtual std::function<void()> applicationTermination() const
    {
        return [] { QCoreApplication::quit(); };
    }
    virtual void beep() = 0;
};
