/*
 * Supplies the field layout of an audit-log entry: one row per stored key, giving its kind and how
 * its first value is made, in the order of VelloraLogObject::Field.
 */
#include "model/velloralogobject.h"

#include "model/initialvalues.h"

using namespace Qt::StringLiterals;

namespace {

constexpr FieldSpec logFields[] = {
    {u"uniqueID", FieldKind::Text, initial::newIdentifier},
    {u"creationDate", FieldKind::Date, initial::now},
    {u"logKind", FieldKind::Number, initial::zero},
    {u"objectUniqueID", FieldKind::Text, initial::emptyText},
    {u"logText", FieldKind::Text, initial::emptyText},
    {u"properties", FieldKind::Dictionary, initial::emptyDictionary},
};
// The enum values index this table, so the build stops if a row is added or removed without
// FieldCount following.
static_assert(std::size(logFields) == VelloraLogObject::FieldCount);

} // namespace

FieldTable VelloraLogObject::fieldTable()
{
    return logFields;
}
