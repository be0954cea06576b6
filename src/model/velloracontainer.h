#pragma once

#include "model/archivedclass.h"
#include "model/modeltypes.h"

#include <memory>

// The root of an archive's object tree: its groups in order and the append-only audit log.
class VelloraContainer final : public ArchivedClass<VelloraContainer>
{
public:
    enum Field : qsizetype {
        UniqueID,
        CreationDate,
        ContainerTitle,
        ContainerDescription,
        Groups,
        Logs,
        Properties,
        FieldCount
    };

    static constexpr QLatin1StringView archivedClassName{"VelloraContainer"};
    static FieldTable fieldTable();

    QString containerTitle() const { return textField(ContainerTitle); }
    void setContainerTitle(const QString &title) { setFieldValue(ContainerTitle, title); }
    QString containerDescription() const { return textField(ContainerDescription); }
    void setContainerDescription(const QString &text) { setFieldValue(ContainerDescription, text); }
    VelloraGroupList groups() const { return fieldValue(Groups).value<VelloraGroupList>(); }
    void setGroups(const VelloraGroupList &groups) { setFieldValue(Groups, QVariant::fromValue(groups)); }
    // Absent when a restored archive had no log; empty for a new container.
    QVariant logs() const { return fieldValue(Logs); }
    VelloraLogObjectList logEntries() const { return fieldValue(Logs).value<VelloraLogObjectList>(); }
    void setLogs(const VelloraLogObjectList &logs) { setFieldValue(Logs, QVariant::fromValue(logs)); }
    // Adds an entry at the end of the log (an absent log becomes one of this entry) without
    // copying the entries before it.
    void appendLog(const std::shared_ptr<VelloraLogObject> &entry);

    const VelloraContainer *container() const { return this; }
    // A container belongs to no group; asking for one is a programming error that is logged.
    VelloraGroup *group() const;
};
