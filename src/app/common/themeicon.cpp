/*
 * Caches one icon per name for the life of the process: the first request fills the entry, and
 * later ones return it.
 */
#include "app/common/themeicon.h"

#include <QHash>

using namespace Qt::StringLiterals;

QIcon themeIcon(const QString &name)
{
    static QHash<QString, QIcon> icons;
    auto found = icons.constFind(name);
    if (found != icons.constEnd())
        return *found;
    const QIcon icon = QIcon::fromTheme(name, QIcon(u":/icons/actions/%1.svg"_s.arg(name)));
    icons.insert(name, icon);
    return icon;
}
