/*
 * Makes the starting values of new objects' fields, building a fresh QVariant on every call.
 */
#include "model/initialvalues.h"

#include "model/velloradatabaseobject.h"
#include "values/date.h"

using namespace Qt::StringLiterals;

namespace initial {

QVariant newIdentifier()
{
    return newUniqueIdentifier();
}

QVariant now()
{
    return QVariant::fromValue(Date::now());
}

QVariant emptyText()
{
    // u""_s is empty but not null; FieldSlot stores it inline rather than as NullText.
    return QString(u""_s);
}

QVariant emptyDictionary()
{
    // Each call builds its own mutable dictionary, so no two new objects share one.
    return QVariant::fromValue(vellora::keyed::Value::dictionary({}, vellora::keyed::Mutability::Mutable));
}

QVariant emptyTextList()
{
    return QStringList();
}

QVariant yes()
{
    return true;
}

QVariant no()
{
    return false;
}

// qint64 so that FieldSlot stores it in place as an Integer instead of boxing it.
QVariant zero()
{
    return qint64(0);
}

QVariant noColor()
{
    return qint64(7);
}

QVariant emptyGroups()
{
    return QVariant::fromValue(VelloraGroupList());
}

QVariant emptyDocuments()
{
    return QVariant::fromValue(VelloraDocumentList());
}

QVariant emptyLogs()
{
    return QVariant::fromValue(VelloraLogObjectList());
}

QVariant absent()
{
    return {};
}

} // namespace initial
