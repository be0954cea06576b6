#pragma once

#include "model/fieldslot.h"
#include "model/fieldtable.h"
#include "model/parentnode.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class Date;

// The base of every archived class. Each subclass declares its fields in a table; values are
// kept by field and read or written atomically, so a reader on another thread always sees a
// whole value. A field that was never set is an invalid QVariant (absent), which differs from
// an empty text.
class VelloraDatabaseObject : public ParentNode
{
public:
    ~VelloraDatabaseObject() override;

    VelloraDatabaseObject(const VelloraDatabaseObject &) = delete;
    VelloraDatabaseObject &operator=(const VelloraDatabaseObject &) = delete;

    // The class name under which objects of this class are archived.
    virtual QLatin1StringView className() const = 0;
    virtual FieldTable fields() const = 0;

    // Keyed access by field name. value() of an unknown key is absent; setValue() of an
    // unknown key changes nothing and answers false. setValue() is the keyed setter: after
    // the assignment it starts the change propagation, which plain setters do not.
    QVariant value(QStringView key) const;
    bool setValue(QStringView key, const QVariant &value);

    // Starts the change propagation: the parent hears of it one event-loop turn later.
    void valuesChanged() override;

    // nullptr once the parent is destroyed.
    ParentNode *parent() const
    {
        const Link link = m_parent.load(std::memory_order_acquire);
        return link ? link->load(std::memory_order_acquire) : nullptr;
    }
    void setParent(ParentNode *parent)
    {
        m_parent.store(parent ? parent->link() : nullptr, std::memory_order_release);
    }
    ArchiveController *document() const override;

    QString databaseObjectUniqueID() const;
    QVariant databaseObjectCreationDate() const;

    // A hook that archived objects may override; it does nothing here.
    virtual void checkAgainstNIL() {}

    // Assigns a value to a field by index, without propagation. Restoring from an archive
    // uses it for every stored key.
    void setFieldValue(qsizetype index, const QVariant &value);
    QVariant fieldValue(qsizetype index) const;
    // Changes a field's value where it lies, without propagation: a long list that only grows
    // would otherwise be copied whole for every element added. `edit` runs under a lock that
    // other objects share, so it may neither reach archived objects nor release any.
    void editFieldValue(qsizetype index, const std::function<void(QVariant &)> &edit);

    // Changes whenever a field is assigned, by any setter; never repeats within the process, not
    // even for another object at the same address. Caches of values derived from the fields
    // compare it: read it before the fields, and a change made meanwhile shows next time.
    quint64 changeStamp() const { return m_changeStamp.load(std::memory_order_acquire); }

protected:
    explicit VelloraDatabaseObject(qsizetype fieldCount);

    // Gives every field its value at creation; subclasses call it from their creating
    // constructor (restoring assigns stored values instead).
    void initializeFields();

    // Typed helpers for the subclasses' getters.
    QString textField(qsizetype index) const { return fieldValue(index).toString(); }
    bool booleanField(qsizetype index) const { return fieldValue(index).toBool(); }
    qint64 integerField(qsizetype index) const { return fieldValue(index).toLongLong(); }
    std::optional<Date> dateField(qsizetype index) const;

private:
    std::unique_ptr<FieldSlot[]> m_values;
    qsizetype m_fieldCount;
    std::atomic<Link> m_parent;
    std::atomic<quint64> m_changeStamp;
};

// A fresh identifier, unique across hosts and processes; also usable as a folder name.
QString newUniqueIdentifier();
