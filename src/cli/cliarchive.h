#pragma once

#include "cli/cliui.h"
#include "package/document.h"

#include <QString>

#include <memory>

// An archive opened by a command, the way the application opens it: the open check, the window
// set-up, and on close the open marker cleared and the archive saved.
class CliArchive final
{
public:
    enum class Access { ReadOnly, ReadWrite };

    // Opens the archive at `path`; on failure says why in `errorString`. A read-only archive is
    // only read: no open marker is set and nothing is written.
    static std::unique_ptr<CliArchive> open(const QString &path, Access access, bool takeOver,
                                            QString *errorString);
    // A new archive that its close saves at `path`, as closing a new window saves to the place
    // the save panel names: once, with the open marker cleared. nullptr when `path` exists.
    static std::unique_ptr<CliArchive> create(const QString &path, const QString &title,
                                              QString *errorString);

    Document &document() { return m_document; }

    // Clears the open marker and saves, as closing the window does.
    [[nodiscard]] bool close(QString *errorString);

private:
    explicit CliArchive(bool takeOver) : m_ui(takeOver) {}

    CliUi m_ui;
    Document m_document;
};
