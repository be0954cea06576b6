/*
 * Stands in for ApplicationUi in controller tests. Each override either records its request in a
 * public field or answers from a field the test filled beforehand. showArchiveWindow takes
 * ownership of every Document and pairs it with a new FakeUi at the same index in windows.
 * dropArchive relies on that pairing to remove both together. Tests call the controller, then read
 * archives, alerts, raised, quits and the other fields.
 */
#pragma once

#include "../package/fakeui.h"
#include "package/document.h"
#include "shell/applicationui.h"

#include <QUrl>

#include <memory>
#include <vector>

// Plays the window layer: keeps each archive with a window of its own and records what the
// application's logic asked for.
class FakeApplicationUi final : public ApplicationUi
{
public:
    DocumentUi &openingUi() override { return opening; }
    // The FakeUi is kept in windows at the same index as its archive, so the pointer handed to the
    // document stays valid while the archive is kept.
    void showArchiveWindow(std::unique_ptr<Document> document) override
    {
        auto window = std::make_unique<FakeUi>();
        document->windowControllerDidLoadNib(window.get());
        document->setMainViewLoaded(true);
        windows.push_back(std::move(window));
        archives.push_back(std::move(document));
    }
    void raiseArchiveWindow(Document &document) override { raised.append(&document); }
    std::optional<QString> chooseArchiveToOpen() override { return archiveToOpen; }
    int runAlert(const AlertRequest &alert) override
    {
        alerts.append(alert);
        // Queued answers are used in order. Once none are left, every alert gets
        // AlertFirstButtonReturn, e.g. {AlertSecondButtonReturn} answers only the first alert.
        return alertAnswers.isEmpty() ? AlertFirstButtonReturn : alertAnswers.takeFirst();
    }
    void openInBrowser(const QUrl &url) override { browsed.append(url); }
    void quitNow() override { ++quits; }
    void noteRecentlyUsed(const QString &path) override { recentlyUsed.append(path); }

    // Closes the window of `document` without saving, as the window manager would after a quit.
    void dropArchive(Document *document)
    {
        // Both vectors share indices, so the same i is erased from each. The Document goes first,
        // while its window still exists. An unknown pointer leaves everything unchanged.
        for (std::size_t i = 0; i < archives.size(); ++i) {
            if (archives[i].get() == document) {
                archives.erase(archives.begin() + qsizetype(i));
                windows.erase(windows.begin() + qsizetype(i));
                return;
            }
        }
    }

    FakeUi opening;
    std::vector<std::unique_ptr<FakeUi>> windows;
    std::vector<std::unique_ptr<Document>> archives;
    // Non-owning pointers into archives, in the order the controller raised them.
    QList<Document *> raised;
    std::optional<QString> archiveToOpen;
    QList<AlertRequest> alerts;
    QList<int> alertAnswers;
    QList<QUrl> browsed;
    QStringList recentlyUsed;
    // Counts quitNow calls, so a test can see that a quit was deferred (still 0) or refused.
    int quits = 0;
};
