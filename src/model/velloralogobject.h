#pragma once

#include "model/archivedclass.h"

#include <memory>

// One audit-log entry: written once, never changed. Entries hang under no parent, so changing
// one by key marks nothing as changed.
class VelloraLogObject final : public ArchivedClass<VelloraLogObject>
{
public:
    enum Field : qsizetype {
        UniqueID,
        CreationDate,
        LogKind,
        ObjectUniqueID,
        LogText,
        Properties,
        FieldCount
    };

    static constexpr QLatin1StringView archivedClassName{"VelloraLogObject"};
    static FieldTable fieldTable();

    qint64 logKind() const { return integerField(LogKind); }
    void setLogKind(qint64 kind) { setFieldValue(LogKind, kind); }
    QString objectUniqueID() const { return textField(ObjectUniqueID); }
    void setObjectUniqueID(const QString &identifier) { setFieldValue(ObjectUniqueID, identifier); }
    QString logText() const { return textField(LogText); }
    void setLogText(const QString &text) { setFieldValue(LogText, text); }
};
