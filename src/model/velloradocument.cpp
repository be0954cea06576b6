/*
 * Gives the document record its field table, whose order must match the Field enumeration, and the
 * values it derives from its own fields and from the group that holds it: the effective lock
 * state, the joined tags, the uppercased extension and the parent group's identifier.
 */
#include "model/velloradocument.h"

#include "model/initialvalues.h"
#include "model/velloragroup.h"
#include "values/stringconversions.h"

using namespace Qt::StringLiterals;

namespace {

QVariant zeroSize()
{
    // The file size starts as a double, so readers of fileSize must accept a double as well as an
    // integer.
    return 0.0;
}

constexpr FieldSpec documentFields[] = {
    {u"uniqueID", FieldKind::Text, initial::newIdentifier},
    {u"creationDate", FieldKind::Date, initial::now},
    {u"fileDate", FieldKind::Date, initial::now},
    {u"modificationDate", FieldKind::Date, initial::now},
    {u"string", FieldKind::Text, initial::emptyText},
    {u"path", FieldKind::Text, initial::emptyText},
    {u"iconPath", FieldKind::Text, initial::emptyText},
    {u"name", FieldKind::Text, initial::emptyText},
    {u"title", FieldKind::Text, initial::emptyText},
    {u"extension", FieldKind::Text, initial::emptyText},
    {u"fileKind", FieldKind::Text, initial::emptyText},
    {u"fileType", FieldKind::Text, initial::emptyText},
    {u"slipNumber", FieldKind::Text, initial::emptyText},
    {u"contentString", FieldKind::Text, initial::emptyText},
    {u"fileSize", FieldKind::Number, zeroSize},
    {u"comment", FieldKind::Text, initial::emptyText},
    {u"note", FieldKind::Text, initial::emptyText},
    {u"dateAdded", FieldKind::Date, initial::now},
    {u"documentColorTag", FieldKind::Number, initial::noColor},
    {u"isLocked", FieldKind::Number, initial::no},
    {u"tags", FieldKind::TextList, initial::emptyTextList},
    {u"properties", FieldKind::Dictionary, initial::emptyDictionary},
    {u"textRecognition", FieldKind::Number, initial::absent},
};
static_assert(std::size(documentFields) == VelloraDocument::FieldCount);

} // namespace

FieldTable VelloraDocument::fieldTable()
{
    return documentFields;
}

bool VelloraDocument::isFileLocked() const
{
    // The record's own lock wins; otherwise the group's lock decides, and a record with no group
    // parent counts as unlocked.
    if (isLocked())
        return true;
    const auto *group = dynamic_cast<const VelloraGroup *>(parent());
    return group && group->isLocked();
}

QString VelloraDocument::tagsAsString() const
{
    // Tags ["a", "b"] become "a,b"; an empty list gives an empty string.
    return tags().join(u',');
}

QString VelloraDocument::extensionUppercase() const
{
    return extensionUPPERCASEString(extension());
}

QString VelloraDocument::parentID() const
{
    const auto *group = dynamic_cast<const VelloraGroup *>(parent());
    // An empty identifier when the parent is absent or is not a group.
    return group ? group->databaseObjectUniqueID() : QString();
}
