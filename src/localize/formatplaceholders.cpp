/*
 * Finds printf-style placeholders in texts and fills a translated format with values. One shared
 * pattern serves listing, comparing and filling, so a translation is judged by exactly the
 * placeholders that will later be filled.
 */
#include "localize/formatplaceholders.h"

#include "localize/localizedstring.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// A printf-style conversion with optional position, flags, width, precision and length, or "%%".
const QRegularExpression &placeholderPattern()
{
    // Compiled once on first use; function-local static initialisation is thread-safe, so lookups
    // from any thread share it.
    static const QRegularExpression pattern(
        u"%%|%(?:\\d+\\$)?[-+ #0']*(?:\\d+|\\*)?(?:\\.(?:\\d+|\\*))?(?:hh|h|ll|l|q|L|z|t|j)?[@dDiuUxXoOfFeEgGcCsSpaA]"_s);
    return pattern;
}

} // namespace

QStringList formatPlaceholders(QStringView text)
{
    QStringList placeholders;
    QRegularExpressionMatchIterator matches = placeholderPattern().globalMatch(text);
    while (matches.hasNext()) {
        const QString found = matches.next().captured();
        // Escaped percent signs are skipped: "%1$@ of %d%%" yields ["%1$@", "%d"].
        if (found != u"%%")
            placeholders.append(found);
    }
    return placeholders;
}

bool placeholdersMatch(QStringView original, QStringView translation)
{
    // Placeholders are compared as written, so "%d" and "%i" differ, as do "%@" and "%1$@".
    return formatPlaceholders(original) == formatPlaceholders(translation);
}

QString localizedFormat(const QString &base, const QStringList &arguments)
{
    QString format = localizedString(base);
    if (!placeholdersMatch(base, format))
        format = base;

    QString filled;
    qsizetype next = 0;
    qsizetype argument = 0;
    QRegularExpressionMatchIterator matches = placeholderPattern().globalMatch(format);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        // Copies the literal text between the previous placeholder and this one.
        filled += QStringView(format).mid(next, match.capturedStart() - next);
        if (match.captured() == u"%%")
            filled += u'%';
        else
            filled += arguments.value(argument++);
        next = match.capturedEnd();
    }
    filled += QStringView(format).mid(next);
    return filled;
}
