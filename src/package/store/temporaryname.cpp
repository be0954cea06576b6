#include "package/store/temporaryname.h"

#include "platform/filewrapper/filename.h"

#include <QRandomGenerator>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vellora::package {

bool isTemporaryName(QStringView name)
{
    return name.startsWith(TemporaryPrefix);
}

QString temporaryNameFor(const QString &finalName)
{
    const QString unique = TemporaryPrefix + QString::number(QRandomGenerator::system()->generate64(), 16);
    const QString named = unique + u'-' + finalName;
    return named.toUtf8().size() <= MaxFileNameBytes ? named : unique;
}

bool isTemporaryNameFor(QStringView name, QStringView finalName)
{
    if (!name.startsWith(TemporaryPrefix) || !name.endsWith(finalName))
        return false;
    const QStringView middle =
        name.sliced(TemporaryPrefix.size(), name.size() - TemporaryPrefix.size() - finalName.size());
    if (!middle.endsWith(u'-') || middle.size() < 2)
        return false;
    const QStringView digits = middle.chopped(1);
    return std::all_of(digits.begin(), digits.end(),
                       [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); });
}

} // namespace vellora::package
