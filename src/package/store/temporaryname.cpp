/*
 * Makes and recognises temporary names: TemporaryPrefix, up to 16 lowercase hex digits, then
 * optionally '-' and the final name. The digits come from 64 random bits, zero-padded to 16.
 */
#include "package/store/temporaryname.h"

#include "platform/filewrapper/filename.h"

#include <QRandomGenerator>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vellora::package {

namespace {

constexpr qsizetype UniqueDigits = 16;

bool isHexDigit(QChar c)
{
    // Only lowercase letters are accepted, as arg() with base 16 writes them.
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
}

// The length of the prefix and digits that `name` starts with; 0 when it does not start so.
qsizetype uniquePartLength(QStringView name)
{
    if (!name.startsWith(TemporaryPrefix))
        return 0;
    const QStringView rest = name.sliced(TemporaryPrefix.size());
    const qsizetype digits = std::find_if_not(rest.begin(), rest.end(), isHexDigit) - rest.begin();
    if (digits == 0 || digits > UniqueDigits)
        return 0;
    return TemporaryPrefix.size() + digits;
}

} // namespace

bool isTemporaryName(QStringView name)
{
    const qsizetype unique = uniquePartLength(name);
    // The name is either the bare unique part or that part followed by '-'.
    return unique > 0 && (unique == name.size() || name.at(unique) == u'-');
}

QString temporaryNameFor(const QString &finalName)
{
    const QString unique = TemporaryPrefix + u"%1"_s.arg(QRandomGenerator::system()->generate64(),
                                                         UniqueDigits, 16, QChar(u'0'));
    const QString named = unique + u'-' + finalName;
    // When the long form exceeds MaxFileNameBytes, the bare part is used. isTemporaryNameFor()
    // then cannot tie it to its final name.
    return named.toUtf8().size() <= MaxFileNameBytes ? named : unique;
}

bool isTemporaryNameFor(QStringView name, QStringView finalName)
{
    const qsizetype unique = uniquePartLength(name);
    // The length check plus endsWith() make everything after the '-' exactly finalName, not merely
    // a suffix of a longer name.
    return unique > 0 && name.size() == unique + 1 + finalName.size() && name.at(unique) == u'-' &&
           name.endsWith(finalName);
}

} // namespace vellora::package
