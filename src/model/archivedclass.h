#pragma once

#include "model/velloradatabaseobject.h"

#include <memory>

// The parts every archived class has alike: creating with the values at creation, creating
// empty for restoring, its archived class name and its field table. Derived declares
// `archivedClassName`, `FieldCount` and `static FieldTable fieldTable()`.
template <typename Derived> class ArchivedClass : public VelloraDatabaseObject
{
public:
    static std::shared_ptr<Derived> create()
    {
        auto object = std::make_shared<Derived>();
        object->initializeFields();
        return object;
    }

    // Every field absent: restoring assigns what the archive holds and nothing else.
    static std::shared_ptr<Derived> createForRestoring() { return std::make_shared<Derived>(); }

    QLatin1StringView className() const override { return Derived::archivedClassName; }
    FieldTable fields() const override { return Derived::fieldTable(); }

protected:
    ArchivedClass() : VelloraDatabaseObject(Derived::FieldCount) {}
};
