/*
 * Gives the group record typed access to its fields, whose enumeration indexes the field table in
 * its order. Getters read the value stored under a field index, and setters assign it without
 * starting change propagation, so a caller that wants listeners told must go through setValue or
 * valuesChanged.
 */
#pragma once

#include "model/archivedclass.h"
#include "model/modeltypes.h"

#include <memory>

class VelloraContainer;

// A group of document records, shown as one row of the groups list.
class VelloraGroup final : public ArchivedClass<VelloraGroup>
{
public:
    // Each value is the index into groupFields, and FieldCount is the table's length.
    enum Field : qsizetype {
        UniqueID,
        CreationDate,
        GroupTitle,
        GroupDescription,
        Documents,
        GroupColorTag,
        IsLocked,
        Properties,
        FieldCount
    };

    static constexpr QLatin1StringView archivedClassName{"VelloraGroup"};
    static FieldTable fieldTable();

    QString groupTitle() const { return textField(GroupTitle); }
    void setGroupTitle(const QString &title) { setFieldValue(GroupTitle, title); }
    QString groupDescription() const { return textField(GroupDescription); }
    void setGroupDescription(const QString &description) { setFieldValue(GroupDescription, description); }
    // An absent or differently typed field yields an empty list.
    VelloraDocumentList documents() const { return fieldValue(Documents).value<VelloraDocumentList>(); }
    void setDocuments(const VelloraDocumentList &documents)
    {
        setFieldValue(Documents, QVariant::fromValue(documents));
    }
    qint64 groupColorTag() const { return integerField(GroupColorTag); }
    void setGroupColorTag(qint64 tag) { setFieldValue(GroupColorTag, tag); }
    bool isLocked() const { return booleanField(IsLocked); }
    void setIsLocked(bool locked) { setFieldValue(IsLocked, locked); }

    // Copies the list out of the field in order to count it.
    qint64 documentCount() const { return documents().size(); }
};
