#pragma once

#include "platform/keyed/keyedvalue.h"

#include <QStringList>
#include <QStringView>

namespace vellora::keyed {

// A class of the platform's foundation library that the coder reads and writes itself, and the
// value it stands for.
struct FoundationClass
{
    QStringList chain; // the class name first, up to NSObject
    Value::Type type;
    Mutability mutability;
};

// The description of a foundation class name, or nullptr for any other name.
[[nodiscard]] const FoundationClass *foundationClass(QStringView className);
// The class under which a value of this type is archived as an object dictionary; nullptr for
// Nil, numbers, custom objects, and immutable strings and data, which are archived plainly.
[[nodiscard]] const FoundationClass *foundationClass(Value::Type type, Mutability mutability);

} // namespace vellora::keyed
