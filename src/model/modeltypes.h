#pragma once

#include "platform/keyed/keyedvalue.h"

#include <QList>
#include <QMetaType>

#include <memory>

class VelloraContainer;
class VelloraGroup;
class VelloraDocument;
class VelloraLogObject;
class VelloraPreferences;

// The ordered lists of archived objects that fields hold. Objects are shared so that work on
// another thread (the integrity check) can keep a record alive while the user deletes it.
using VelloraGroupList = QList<std::shared_ptr<VelloraGroup>>;
using VelloraDocumentList = QList<std::shared_ptr<VelloraDocument>>;
using VelloraLogObjectList = QList<std::shared_ptr<VelloraLogObject>>;

Q_DECLARE_METATYPE(VelloraGroupList)
Q_DECLARE_METATYPE(VelloraDocumentList)
Q_DECLARE_METATYPE(VelloraLogObjectList)
// The reserved "properties" dictionaries are kept exactly as read.
Q_DECLARE_METATYPE(vellora::keyed::Value)
