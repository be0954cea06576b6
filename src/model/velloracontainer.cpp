/*
 * Declares the container's fields in a table, gives each field its initial value (a localized
 * title, a fresh identifier, empty collections), and appends to the audit log in place under the
 * field lock.
 */
#include "model/velloracontainer.h"

#include "localize/localizedstring.h"
#include "model/initialvalues.h"
#include "platform/system/systemlog.h"

using namespace Qt::StringLiterals;

namespace {

QVariant newContainerTitle()
{
    return localizedString(u"NEW_CONTAINER_TITLE"_s);
}

constexpr FieldSpec containerFields[] = {
    {u"uniqueID", FieldKind::Text, initial::newIdentifier},
    {u"creationDate", FieldKind::Date, initial::now},
    {u"containerTitle", FieldKind::Text, newContainerTitle},
    {u"containerDescription", FieldKind::Text, initial::emptyText},
    {u"groups", FieldKind::Groups, initial::emptyGroups},
    {u"logs", FieldKind::Logs, initial::emptyLogs},
    {u"properties", FieldKind::Dictionary, initial::emptyDictionary},
};
// This checks only the count, so the table must still list the fields in the same order as the
// Field enumeration.
static_assert(std::size(containerFields) == VelloraContainer::FieldCount);

} // namespace

FieldTable VelloraContainer::fieldTable()
{
    return containerFields;
}

void VelloraContainer::appendLog(const std::shared_ptr<VelloraLogObject> &entry)
{
    editFieldValue(Logs, [&entry](QVariant &logs) {
        // An absent restored log, or a value of any other type, becomes an empty list first, so
        // the entry lands in a one-element list.
        if (logs.metaType() != QMetaType::fromType<VelloraLogObjectList>())
            logs = QVariant::fromValue(VelloraLogObjectList());
        // The non-const data() detaches a list a reader still shares, so that reader's copy keeps
        // the old entries.
        static_cast<VelloraLogObjectList *>(logs.data())->append(entry);
    });
}

VelloraGroup *VelloraContainer::group() const
{
    // Logs a warning and answers nullptr, so callers must handle a null group.
    qCWarning(velloraLog) << "Idiot!";
    return nullptr;
}
