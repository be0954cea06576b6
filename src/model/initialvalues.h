#pragma once

#include "model/modeltypes.h"

#include <QVariant>

// Values at creation shared by the field tables of the archived classes.
namespace initial {

QVariant newIdentifier();
QVariant now();
QVariant emptyText();
QVariant emptyDictionary();
QVariant emptyTextList();
QVariant yes();
QVariant no();
QVariant zero();
// The colour tag that shows no colour.
QVariant noColor();
QVariant emptyGroups();
QVariant emptyDocuments();
QVariant emptyLogs();
// No value: the field is not archived until it is set, so that readers that do not know it see
// archives as before.
QVariant absent();

} // namespace initial
