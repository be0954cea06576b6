/*
 * Pairs a Document with a terminal UI and drives them as the application's window would. open
 * attaches the UI, reads the package and then runs the window set-up. create skips reading, hands
 * the target path to the UI and runs the same set-up. close passes closing to
 * shouldCloseWindowController and runs a local event loop until its callback reports the outcome.
 */
#include "cli/cliarchive.h"

#include "model/velloracontainer.h"
#include "package/packageformat.h"

#include <QEventLoop>
#include <QFileInfo>

using namespace Qt::StringLiterals;

std::unique_ptr<CliArchive> CliArchive::open(const QString &path, Access access, bool takeOver,
                                             QString *errorString)
{
    // The constructor is private, so make_unique cannot reach it. takeOver goes on to the UI.
    std::unique_ptr<CliArchive> archive(new CliArchive(takeOver));
    Document &document = archive->m_document;
    // The UI is attached before reading, so the read has it to call on.
    document.setUi(&archive->m_ui);
    document.setReadOnly(access == Access::ReadOnly);
    DocumentError error;
    // On failure errorString is written, so it must not be null.
    if (!document.readFromURL(path, packageformat::typeName, &error)) {
        *errorString = describe(error);
        return nullptr;
    }
    // Window set-up runs only after a successful read.
    document.windowControllerDidLoadNib(&archive->m_ui);
    return archive;
}

std::unique_ptr<CliArchive> CliArchive::create(const QString &path, const QString &title,
                                               QString *errorString)
{
    // An existing path is refused, never overwritten.
    if (QFileInfo::exists(path)) {
        *errorString = u"%1 exists already."_s.arg(path);
        return nullptr;
    }
    std::unique_ptr<CliArchive> archive(new CliArchive(false));
    // The save location reaches the UI before set-up and is where close saves.
    archive->m_ui.setSaveLocation(path);
    Document &document = archive->m_document;
    document.windowControllerDidLoadNib(&archive->m_ui);
    // Only a null title is skipped; an empty --title "" still sets an empty title.
    if (!title.isNull())
        document.container()->setContainerTitle(title);
    return archive;
}

bool CliArchive::close(QString *errorString)
{
    // Read-only archives close without saving and leave errorString untouched.
    if (m_document.isReadOnly())
        return true;
    QEventLoop loop;
    bool closed = false;
    // The callback writes the captured locals and quits the loop that exec starts below. `closed`
    // takes the saved flag.
    m_document.shouldCloseWindowController([&](bool saved, const QString &error) {
        closed = saved;
        *errorString = error;
        loop.quit();
    });
    loop.exec();
    return closed;
}
