#include "cli/itemresolver.h"

#include "model/velloradocument.h"
#include "model/velloragroup.h"
#include "package/document.h"

using namespace Qt::StringLiterals;

namespace {

// The one item whose identifier is `name`, else the one whose title is; several titles alike are
// listed by identifier so that the user can pick one.
template <typename Item, typename Identifier, typename Title>
std::shared_ptr<Item> resolveByName(const QList<std::shared_ptr<Item>> &items, const QString &name,
                                    Identifier identifierOf, Title titleOf, const QString &kind,
                                    QString *error)
{
    QList<std::shared_ptr<Item>> matches;
    for (const auto &item : items) {
        // An identifier match returns at once, even if an earlier item already matched by title.
        if (identifierOf(*item) == name)
            return item;
        if (titleOf(*item) == name)
            matches.append(item);
    }
    // Exactly one title match is accepted; two groups both titled "Tax" give an error that lists
    // both identifiers.
    if (matches.size() == 1)
        return matches.constFirst();
    if (matches.isEmpty()) {
        *error = u"No %1 is called \"%2\"."_s.arg(kind, name);
        return nullptr;
    }
    QStringList identifiers;
    for (const auto &match : std::as_const(matches))
        identifiers.append(identifierOf(*match));
    *error = u"Several %1s are called \"%2\"; name one by its identifier: %3"_s.arg(
        kind, name, identifiers.join(u", "_s));
    return nullptr;
}

} // namespace

std::shared_ptr<VelloraGroup> resolveGroup(const Document &document, const QString &name, QString *error)
{
    const VelloraGroupList groups = document.allGroups();
    // A null name means that no name was given; an empty but non-null string is matched by name
    // instead.
    if (name.isNull()) {
        if (groups.size() == 1)
            return groups.constFirst();
        *error = groups.isEmpty() ? u"The archive has no group yet; make one with \"group add\"."_s
                                  : u"The archive has several groups; name one with --group."_s;
        return nullptr;
    }
    return resolveByName(
        groups, name, [](const VelloraGroup &group) { return group.databaseObjectUniqueID(); },
        [](const VelloraGroup &group) { return group.groupTitle(); }, u"group"_s, error);
}

std::shared_ptr<VelloraDocument> resolveRecord(const Document &document, const QString &name, QString *error)
{
    return resolveByName(
        document.allDocuments(), name, [](const VelloraDocument &record) { return record.uniqueID(); },
        [](const VelloraDocument &record) { return record.title(); }, u"record"_s, error);
}
