#pragma once

#include "model/modeltypes.h"

#include <QString>

#include <memory>

class Document;

// Commands name groups and records by their identifier or by an unambiguous title. Each function
// answers the item, or nothing with the reason in `error`.

// Without a name (a null text), the archive's only group.
std::shared_ptr<VelloraGroup> resolveGroup(const Document &document, const QString &name, QString *error);
std::shared_ptr<VelloraDocument> resolveRecord(const Document &document, const QString &name, QString *error);
