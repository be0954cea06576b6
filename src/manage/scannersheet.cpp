/*
 * Works out the scanner window's heading and where each new scan is saved. The scan folder is kept
 * in user settings under one key. rememberDownloadFolder() resets it to the pictures folder, and
 * newScanPath() reads it back, expands a leading tilde, falls back to the temporary folder when
 * the folder cannot be made or written, and picks a free PDF name from the scan title.
 */
#include "manage/scannersheet.h"

#include "localize/localizedstring.h"
#include "model/velloracontainer.h"
#include "package/document.h"
#include "platform/system/usersettings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

constexpr auto downloadFolderKey = "IK_Scanner_downloadURL"_L1;
constexpr auto picturesFolder = "~/Pictures"_L1;

QString expandedFolder(const QString &folder)
{
    // Only "~" itself and paths starting "~/" are expanded. A form such as "~name" is kept as
    // written.
    if (folder == u"~"_s || folder.startsWith(u"~/"_s))
        return QDir::homePath() + folder.mid(1);
    return folder;
}

QString fileNameFor(const QString &title)
{
    QString name = title;
    // Slashes and NUL characters cannot appear in a file name, so each becomes a hyphen; "A/B"
    // gives "A-B".
    name.replace(u'/', u'-').replace(QChar(0), u'-');
    name = name.trimmed();
    // A name starting with a dot would be a hidden file.
    while (name.startsWith(u'.'))
        name.remove(0, 1);
    return name.isEmpty() ? scannersheet::untitledTitle() : name;
}

} // namespace

namespace scannersheet {

QString heading(const Document &document)
{
    const QString title = document.container() ? document.container()->containerTitle() : QString();
    return u"%1 (%2)"_s.arg(localizedString(u"Scanner"_s), title);
}

QString untitledTitle()
{
    return localizedString(u"Untitled"_s);
}

void rememberDownloadFolder()
{
    userSettings()->setValue(downloadFolderKey, QString(picturesFolder));
}

QString newScanPath(const QString &title)
{
    QString folder =
        expandedFolder(userSettings()->value(downloadFolderKey, QString(picturesFolder)).toString());
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isWritable())
        folder = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    const QString name = fileNameFor(title);
    QString path = QDir(folder).filePath(name + u".pdf"_s);
    // Numbering starts at 2: after "Scan.pdf" come "Scan 2.pdf", "Scan 3.pdf" and so on, until a
    // name is free.
    for (int number = 2; QFileInfo::exists(path); ++number)
        path = QDir(folder).filePath(u"%1 %2.pdf"_s.arg(name).arg(number));
    return path;
}

} // namespace scannersheet
