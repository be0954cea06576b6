/*
 * Reads name-value pairs from the raw text of a hierarchical link's query, stopping at any
 * fragment and percent-decoding only the values.
 */
#include "shell/urlquery.h"

#include "values/stringconversions.h"

using namespace Qt::StringLiterals;

namespace {

// "vellora://host?…" or "x:/path?…" is hierarchical: its scheme is followed by a path, which
// "mailto:someone" is not.
bool isHierarchical(const QString &link)
{
    const qsizetype colon = link.indexOf(u':');
    // The colon must not come first and must be followed by a slash: "mailto:a" fails and "x:/p"
    // passes.
    return colon > 0 && link.mid(colon + 1).startsWith(u'/');
}

} // namespace

std::optional<QMap<QString, QString>> queryDictionary(const QString &link)
{
    const qsizetype question = link.indexOf(u'?');
    if (!isHierarchical(link) || question < 0)
        return std::nullopt;
    const qsizetype fragment = link.indexOf(u'#', question);
    QString query = link.mid(question + 1, fragment < 0 ? -1 : fragment - question - 1);
    if (query.size() < 3)
        return std::nullopt;
    // A '+' right before '&' is dropped: "a=1+&b=2" becomes "a=1&b=2".
    query.replace(u"+&"_s, u"&"_s);
    QMap<QString, QString> parameters;
    for (const QString &piece : query.split(u'&')) {
        // A piece under three characters cannot hold a name, '=' and a value, so "a=" is skipped.
        if (piece.size() < 3)
            continue;
        // Only the text between the first and second '=' is the value, so "a=b=c" gives "b"; a
        // repeated name keeps its last decodable value.
        const QStringList parts = piece.split(u'=');
        if (parts.size() < 2)
            continue;
        if (const std::optional<QString> value = URLDecodedString(parts.at(1)))
            parameters.insert(parts.at(0), *value);
    }
    return parameters;
}
