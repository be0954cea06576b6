#include "model/velloradatabaseobject.h"

#include "model/changepropagation.h"
#include "values/date.h"

#include <QUuid>

#include <array>
#include <mutex>

namespace {

// Field access is guarded by one of a few shared locks picked by the object's address: each
// get or set is a short copy, and a lock per object would cost more memory than its fields
// in an archive of a hundred thousand records.
std::mutex &fieldLock(const void *object)
{
    static std::array<std::mutex, 64> locks;
    return locks[(reinterpret_cast<quintptr>(object) >> 6) % locks.size()];
}

quint64 nextChangeStamp()
{
    static std::atomic<quint64> stamp = 0;
    return stamp.fetch_add(1, std::memory_order_relaxed) + 1;
}

} // namespace

qsizetype fieldIndex(FieldTable table, QStringView key)
{
    for (qsizetype i = 0; i < qsizetype(table.size()); ++i) {
        if (table[i].key == key)
            return i;
    }
    return -1;
}

VelloraDatabaseObject::VelloraDatabaseObject(qsizetype fieldCount)
    : m_values(std::make_unique<FieldSlot[]>(size_t(fieldCount)))
    , m_fieldCount(fieldCount)
    , m_changeStamp(nextChangeStamp())
{}

VelloraDatabaseObject::~VelloraDatabaseObject() = default;

QVariant VelloraDatabaseObject::fieldValue(qsizetype index) const
{
    if (index < 0 || index >= m_fieldCount)
        return {};
    const std::lock_guard guard(fieldLock(this));
    return m_values[index].value();
}

void VelloraDatabaseObject::setFieldValue(qsizetype index, const QVariant &value)
{
    if (index < 0 || index >= m_fieldCount)
        return;
    // Packed outside the lock; the lock only covers the exchange.
    FieldSlot previous(value);
    {
        const std::lock_guard guard(fieldLock(this));
        std::swap(previous, m_values[index]);
    }
    m_changeStamp.store(nextChangeStamp(), std::memory_order_release);
    // The old value is released outside the lock: releasing a list of records may destroy
    // them, and they take the same locks.
}

void VelloraDatabaseObject::editFieldValue(qsizetype index, const std::function<void(QVariant &)> &edit)
{
    if (index < 0 || index >= m_fieldCount)
        return;
    {
        const std::lock_guard guard(fieldLock(this));
        if (QVariant *held = m_values[index].variant()) {
            // A reader's copy shares the value; changing it detaches, so the copy stays as it was.
            edit(*held);
            m_changeStamp.store(nextChangeStamp(), std::memory_order_release);
            return;
        }
    }
    // Values kept packed are small: changed in a copy.
    QVariant value = fieldValue(index);
    edit(value);
    setFieldValue(index, value);
}

QVariant VelloraDatabaseObject::value(QStringView key) const
{
    return fieldValue(fieldIndex(fields(), key));
}

bool VelloraDatabaseObject::setValue(QStringView key, const QVariant &value)
{
    const qsizetype index = fieldIndex(fields(), key);
    if (index < 0)
        return false;
    setFieldValue(index, value);
    valuesChanged();
    return true;
}

void VelloraDatabaseObject::valuesChanged()
{
    scheduleValuesChanged(parent());
}

ArchiveController *VelloraDatabaseObject::document() const
{
    const ParentNode *up = parent();
    return up ? up->document() : nullptr;
}

QString VelloraDatabaseObject::databaseObjectUniqueID() const
{
    return value(u"uniqueID").toString();
}

QVariant VelloraDatabaseObject::databaseObjectCreationDate() const
{
    return value(u"creationDate");
}

std::optional<Date> VelloraDatabaseObject::dateField(qsizetype index) const
{
    const QVariant value = fieldValue(index);
    if (value.metaType() != QMetaType::fromType<Date>())
        return std::nullopt;
    return value.value<Date>();
}

void VelloraDatabaseObject::initializeFields()
{
    const FieldTable table = fields();
    for (qsizetype i = 0; i < qsizetype(table.size()); ++i)
        setFieldValue(i, table[i].initialValue());
}

QString newUniqueIdentifier()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}
