/*
 * Defines the stored layout of an archive's settings: one row per key with its kind and how its
 * first value is made, in the same order as VelloraPreferences::Field, whose values index the
 * rows.
 */
#include "model/vellorapreferences.h"

#include "model/initialvalues.h"

using namespace Qt::StringLiterals;

namespace {

// Flags are Number fields. The keys are the stored names and are also looked up as text elsewhere,
// for example "validationPosssible" in Document, so they stay exactly as spelled. The last two
// rows use initial::absent rather than a concrete value.
constexpr FieldSpec preferenceFields[] = {
    {u"uniqueID", FieldKind::Text, initial::newIdentifier},
    {u"creationDate", FieldKind::Date, initial::now},
    {u"isFirstStartEverDone", FieldKind::Number, initial::no},
    {u"isSetupDone", FieldKind::Number, initial::no},
    {u"isFirstSaveDone", FieldKind::Number, initial::no},
    {u"autoSaveBOOL", FieldKind::Number, initial::yes},
    {u"autoLockDocuments", FieldKind::Number, initial::yes},
    {u"autoVoucherNumbering", FieldKind::Number, initial::no},
    {u"voucherNumber", FieldKind::Number, initial::zero},
    {u"voucherPrefix", FieldKind::Text, initial::emptyText},
    {u"voucherSuffix", FieldKind::Text, initial::emptyText},
    {u"readFinderTags", FieldKind::Number, initial::yes},
    {u"writeFinderTags", FieldKind::Number, initial::yes},
    {u"includeSummary", FieldKind::Number, initial::yes},
    {u"includeComment", FieldKind::Number, initial::yes},
    {u"includeTags", FieldKind::Number, initial::yes},
    {u"groupIndex", FieldKind::Number, initial::zero},
    {u"documentIndex", FieldKind::Number, initial::zero},
    {u"sortOrder", FieldKind::Number, initial::zero},
    {u"sortKind", FieldKind::Number, initial::zero},
    {u"validationPosssible", FieldKind::Number, initial::no},
    {u"properties", FieldKind::Dictionary, initial::emptyDictionary},
    {u"textRecognitionOff", FieldKind::Number, initial::absent},
    {u"recognitionLanguages", FieldKind::Text, initial::absent},
};
// Only the count is checked here, not the order of the rows against the enum.
static_assert(std::size(preferenceFields) == VelloraPreferences::FieldCount);

} // namespace

FieldTable VelloraPreferences::fieldTable()
{
    return preferenceFields;
}
