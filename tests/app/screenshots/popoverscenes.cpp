/*
 * Opens each popover by triggering its action from the window's action set, waits a fixed time,
 * and pictures the popover's top-level window before closing it through the popover host. The
 * search popover gets a temporary group of three records so that it has results to show. The
 * container's previous groups are put back and the search is reset again afterwards.
 */
#include "app/archivewindow/archiveactions.h"
#include "app/archivewindow/archivewindow.h"
#include "app/archivewindow/mainviewwidget.h"
#include "app/popovers/archivepopovers.h"
#include "app/popovers/popover.h"
#include "app/popovers/popoverhost.h"
#include "manage/searchpopover.h"
#include "model/velloracontainer.h"
#include "model/velloradocument.h"
#include "model/velloragroup.h"
#include "package/document.h"
#include "scenes.h"
#include "shooter.h"

#include <QAction>
#include <QEventLoop>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Runs a local event loop for the given time. Unlike a single processEvents call, this lets timers
// and animations started by the popover fire while waiting.
void wait(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Opens the popover of the action, lets it settle and takes its picture.
void shootPopover(Shooter &shooter, ArchiveWindow &window, const QString &action, const QString &name,
                  int settle = 100)
{
    // The action is looked up by its name in the window's action set and triggered as a user would
    // trigger it.
    window.actions().action(action)->trigger();
    wait(settle);
    if (Popover *popover = window.popovers().host().current())
        shooter.shoot(popover->window(), name);
    window.popovers().host().close();
}

// A group with a few records, so that the search has something to show.
VelloraGroupList sampleGroups(Document &document)
{
    auto group = VelloraGroup::create();
    group->setGroupTitle(u"Auto"_s);
    group->setParent(document.container().get());
    // Dereferences the optional date, so the conversion must succeed for this fixed date and time.
    const Date january = *Date::fromDateTime(QDateTime(QDate(2026, 1, 15), QTime(10, 0)));
    VelloraDocumentList records;
    const QList<std::pair<QString, QString>> samples = {{u"Tankquittung Januar"_s, u"PDF"_s},
                                                        {u"Werkstattrechnung Inspektion"_s, u"JPEG"_s},
                                                        {u"Kfz-Versicherung 2026"_s, u"PDF"_s}};
    for (qsizetype index = 0; index < samples.size(); ++index) {
        auto record = VelloraDocument::create();
        record->setTitle(samples.at(index).first);
        record->setFileKind(samples.at(index).second);
        // Records are 20 days apart. The third, at index 2, is 40·86400 = 3456000 seconds after
        // the first.
        record->setFileDate(january.addingSeconds(double(index) * 20 * 86400));
        record->setParent(group.get());
        records << record;
    }
    group->setDocuments(records);
    return {group};
}

} // namespace

void shootPopovers(Shooter &shooter, ArchiveWindow &window, Document &document)
{
    // A new archive cannot be verified yet: the verdict says so after a moment.
    shootPopover(shooter, window, u"showDocumentInfoPopover:"_s, u"popover-info-validating"_s, 10);
    // The info popover is shot a second time after a longer wait, to show the verdict that follows
    // the validating state.
    shootPopover(shooter, window, u"showDocumentInfoPopover:"_s, u"popover-info-new"_s, 1300);
    shootPopover(shooter, window, u"showSortOrderPopover:"_s, u"popover-sort"_s);
    shootPopover(shooter, window, u"showInfoPopoverWithTag:"_s, u"popover-help"_s);

    // Keeps the current group list so it can be put back after the search picture.
    const VelloraGroupList before = document.container()->groups();
    document.container()->setGroups(sampleGroups(document));
    window.mainViewWidget()->rearrangeGroups();
    // Resets the search after each swap of groups so that it works on the list now in the
    // container.
    window.popovers().search()->applyReset();
    shootPopover(shooter, window, u"showSearchPopover:"_s, u"popover-search"_s);
    document.container()->setGroups(before);
    window.mainViewWidget()->rearrangeGroups();
    window.popovers().search()->applyReset();
    document.updateChangeCount(Document::ChangeCleared);
}
