#include "platform/preview/icontheme.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QIcon>
#include <QMutex>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace vellora::preview {

namespace {

// A hostile or broken index.theme must not make the lookup endless.
constexpr qsizetype maxThemes = 16;
constexpr int maxIconPixels = 4096;
constexpr int maxIconScale = 8;

struct IconDirectory
{
    QString path;
    int pixels = 0; // the size its bitmaps were made at
    // The range a vector icon of a scalable directory may be drawn at.
    int minPixels = 0;
    int maxPixels = 0;
    bool scalable = false;
};

struct IconTheme
{
    QStringList folders; // the same theme may be spread over several data folders
    QList<IconDirectory> directories;
    QStringList inherits;
};

QStringList iconBaseFolders()
{
    QStringList folders{QDir::homePath() + u"/.icons"_s};
    for (const QString &dataFolder : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        folders.append(dataFolder + u"/icons"_s);
    return folders;
}

IconDirectory readDirectory(QSettings &index, const QString &path)
{
    // Bounded so that no value from the file can overflow the size arithmetic.
    const auto number = [&index](const QString &key, int fallback, int lowest) {
        return std::clamp(index.value(key, fallback).toInt(), lowest, maxIconPixels);
    };
    index.beginGroup(path);
    const int size = number(u"Size"_s, 0, 0);
    const int scale = std::min(number(u"Scale"_s, 1, 1), maxIconScale);
    IconDirectory directory{path, size * scale, size * scale, size * scale, false};
    if (index.value(u"Type"_s).toString() == u"Scalable") {
        directory.minPixels = number(u"MinSize"_s, size, 0) * scale;
        directory.maxPixels = std::max(directory.minPixels, number(u"MaxSize"_s, size, 0) * scale);
        directory.scalable = true;
    }
    index.endGroup();
    return directory;
}

IconTheme loadTheme(const QString &name, const QStringList &baseFolders)
{
    IconTheme theme;
    QString indexFile;
    for (const QString &base : baseFolders) {
        const QString folder = base + u'/' + name;
        if (!QFileInfo(folder).isDir())
            continue;
        theme.folders.append(folder);
        if (indexFile.isEmpty() && QFileInfo::exists(folder + u"/index.theme"_s))
            indexFile = folder + u"/index.theme"_s;
    }
    if (indexFile.isEmpty())
        return {};

    QSettings index(indexFile, QSettings::IniFormat);
    index.beginGroup(u"Icon Theme"_s);
    const QStringList paths =
        index.value(u"Directories"_s).toStringList() + index.value(u"ScaledDirectories"_s).toStringList();
    theme.inherits = index.value(u"Inherits"_s).toStringList();
    index.endGroup();
    for (const QString &path : paths) {
        const IconDirectory directory = readDirectory(index, path.trimmed());
        if (!directory.path.isEmpty() && directory.pixels > 0)
            theme.directories.append(directory);
    }
    return theme;
}

QString desktopThemeName()
{
    // QIcon's theme state belongs to the GUI thread of a QGuiApplication.
    const auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!application || QThread::currentThread() != application->thread())
        return {};
    return QIcon::themeName();
}

QList<IconTheme> themeChain()
{
    const QStringList baseFolders = iconBaseFolders();
    QStringList pending{desktopThemeName(), u"Adwaita"_s, u"hicolor"_s};
    QStringList seen;
    QList<IconTheme> themes;
    while (!pending.isEmpty() && seen.size() < maxThemes) {
        const QString name = pending.takeFirst().trimmed();
        // A theme name is one folder name, never a path.
        if (name.isEmpty() || name.contains(u'/') || name.startsWith(u'.') || seen.contains(name))
            continue;
        seen.append(name);
        IconTheme theme = loadTheme(name, baseFolders);
        // Inherited themes come before the remaining fallbacks, as the XDG lookup orders them.
        pending = theme.inherits + pending;
        if (!theme.directories.isEmpty())
            themes.append(std::move(theme));
    }
    return themes;
}

// How far an icon of this directory is from being drawn at `pixelSize`: zero when it fits,
// the pixels to shrink when it is larger, and far more when it would have to be enlarged.
int sizeDistance(const IconDirectory &directory, bool vector, int pixelSize)
{
    const int size = vector && directory.scalable
                         ? std::clamp(pixelSize, directory.minPixels, directory.maxPixels)
                         : directory.pixels;
    if (size >= pixelSize)
        return size - pixelSize;
    return 1000000 + pixelSize - size;
}

QString findInTheme(const IconTheme &theme, const QString &name, int pixelSize)
{
    QString best;
    int bestDistance = std::numeric_limits<int>::max();
    for (const IconDirectory &directory : theme.directories) {
        for (const QString &folder : theme.folders) {
            for (const auto &[suffix, vector] : {std::pair{u".png"_s, false}, std::pair{u".svg"_s, true}}) {
                const QString file = folder + u'/' + directory.path + u'/' + name + suffix;
                if (!QFileInfo(file).isFile())
                    continue;
                const int distance = sizeDistance(directory, vector, pixelSize);
                if (distance < bestDistance) {
                    best = file;
                    bestDistance = distance;
                }
            }
        }
    }
    return best;
}

// The first theme file of the first name found, themes in their lookup order.
QString searchThemes(const QStringList &iconNames, int pixelSize)
{
    const QList<IconTheme> themes = themeChain();
    for (const QString &name : iconNames) {
        if (name.isEmpty() || name.contains(u'/'))
            continue;
        for (const IconTheme &theme : themes) {
            const QString file = findInTheme(theme, name, pixelSize);
            if (!file.isEmpty())
                return file;
        }
    }
    return {};
}

} // namespace

QString findThemeIcon(const QStringList &iconNames, int pixelSize)
{
    // Reading the themes and looking through their folders costs thousands of file system
    // calls, and a folder of many files asks for the same few icons again and again: each
    // answer is kept for the life of the process, per set of icon folders.
    static QMutex mutex;
    static QHash<QString, QString> found;
    const QString key = iconBaseFolders().join(u'\n') + u'\n' + desktopThemeName() + u'\n' +
                        QString::number(pixelSize) + u'\n' + iconNames.join(u'\n');
    {
        const QMutexLocker locker(&mutex);
        const auto known = found.constFind(key);
        if (known != found.cend())
            return *known;
    }
    const QString file = searchThemes(iconNames, pixelSize);
    const QMutexLocker locker(&mutex);
    found.insert(key, file);
    return file;
}

} // namespace vellora::preview
