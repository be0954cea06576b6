#pragma once

#include "model/modeltypes.h"

#include <QString>

#include <memory>

class VelloraDatabaseObject;

// Conversion between the archived objects and keyed-archive values, driven by each class's
// field table: fields are written under their keys in table order, absent fields are left
// out, and restoring assigns exactly what is stored.

// The object and everything it holds, ready for the keyed archiver.
vellora::keyed::Value archivedValue(const VelloraDatabaseObject &object);

// The class names restoring accepts; pass them to the unarchiver.
QSet<QString> archivedClassNames();

// Restores an object of the expected class from a decoded value. A value of another class, or
// a field holding something its kind does not allow, gives nullptr and a message naming it.
std::shared_ptr<VelloraContainer> restoreContainer(const vellora::keyed::Value &value, QString *errorString);
std::shared_ptr<VelloraPreferences> restorePreferences(const vellora::keyed::Value &value,
                                                       QString *errorString);
