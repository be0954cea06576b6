// A folder on disk made into a new group whose files come in as a batch.
#include "localize/localizedstring.h"
#include "manage/archivepackage.h"
#include "manage/mainview.h"
#include "manage/mainviewui.h"
#include "model/velloragroup.h"
#include "package/document.h"
#include "platform/system/delays.h"
#include "platform/system/folderlisting.h"
#include "platform/system/localpath.h"
#include "platform/system/systemlog.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

void MainView::addFolderGroup()
{
    if (refuseBeforeFirstSave())
        return;
    const std::optional<QString> folder = m_ui.chooseFolder(localizedString(u"Select Folder"_s));
    if (folder)
        startFolderGroup(*folder, 360ms);
}

void MainView::createFolderGroupFromFolderPath(const QString &path)
{
    if (refuseBeforeFirstSave())
        return;
    startFolderGroup(path, 10ms);
}

void MainView::startFolderGroup(const QString &path, std::chrono::milliseconds delay)
{
    // An archive package, even the open archive, is one document of its own and no folder of files.
    if (isArchivePackage(path)) {
        refuseFileFormat();
        return;
    }
    m_isFolderGroupBatchAction = true;
    m_ui.setBusy(true);
    // The busy indicator is drawn before the folder is read.
    QTimer::singleShot(scaledDelay(delay), this, [this, path] { buildFolderGroup(path); });
}

void MainView::buildFolderGroup(const QString &path)
{
    // Listed before the group is made: a folder that is gone or unreadable makes no group.
    QString error;
    const std::optional<QStringList> entries = folderEntries(path, &error);
    if (!entries) {
        qCWarning(velloraLog, "Folder group failed: %s", qUtf8Printable(error));
        m_isFolderGroupBatchAction = false;
        m_ui.setBusy(false);
        m_ui.runAlert({AlertRequest::Style::Critical,
                       localizedString(u"Error!"_s),
                       localizedString(u"FOLDER_NOT_READABLE_ALERT"_s) + u"\n\n"_s + error,
                       {localizedString(u"OK"_s)}});
        return;
    }
    const std::shared_ptr<VelloraGroup> group = createGroup();
    const QString folder = QDir::cleanPath(path);
    const QString name = displayedPath(QFileInfo(folder).fileName());
    group->setGroupTitle(name.isEmpty() ? displayedPath(folder) : name);
    appendGroup(group);

    m_document.checkForFilesWrapper();
    buildBatchRecords(*entries);
}
