/*
 * Declares the group's fields in a table, gives each one an initial value (a localized title, a
 * fresh identifier, an empty document list), and checks that the table's length matches the Field
 * enumeration.
 */
#include "model/velloragroup.h"

#include "localize/localizedstring.h"
#include "model/initialvalues.h"

using namespace Qt::StringLiterals;

namespace {

QVariant newGroupTitle()
{
    return localizedString(u"NEW_GROUP_TITLE"_s);
}

constexpr FieldSpec groupFields[] = {
    {u"uniqueID", FieldKind::Text, initial::newIdentifier},
    {u"creationDate", FieldKind::Date, initial::now},
    {u"groupTitle", FieldKind::Text, newGroupTitle},
    {u"groupDescription", FieldKind::Text, initial::emptyText},
    {u"documents", FieldKind::Documents, initial::emptyDocuments},
    {u"groupColorTag", FieldKind::Number, initial::noColor},
    {u"isLocked", FieldKind::Number, initial::no},
    {u"properties", FieldKind::Dictionary, initial::emptyDictionary},
};
// Only the count is checked, so the table order must still follow the enumeration by hand.
static_assert(std::size(groupFields) == VelloraGroup::FieldCount);

} // namespace

FieldTable VelloraGroup::fieldTable()
{
    return groupFields;
}
