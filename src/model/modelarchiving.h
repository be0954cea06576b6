#pragma once

#include "model/fieldtable.h"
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

// The common ground of this conversion and the streaming coder of the container archive.

// The class chain an archived class is recorded under.
const QStringList &archivedClassChain(QLatin1StringView className);
// A number field as the NSNumber it is archived as.
vellora::keyed::Value archivedNumber(const QVariant &number);
// A field of a kind other than the object lists from its decoded value; false when the value is
// not what the kind allows.
bool restoredFieldValue(FieldKind kind, const vellora::keyed::Value &stored, QVariant &field);
// "a text", "a list", "an object of class VelloraGroup": what a decoded value is, for messages.
QString describeArchived(const vellora::keyed::Value &value);
