/*
 * Builds an archive in memory for search tests: the constructor creates the initial data,
 * addGroup() and addRecord() append a titled group or record and set its parent, and at() turns
 * local calendar values into a Date. Each add appends to the current list, so groups and records
 * keep the order they were added in.
 */
#pragma once

#include "model/velloracontainer.h"
#include "model/velloradocument.h"
#include "model/velloragroup.h"
#include "package/document.h"
#include "values/date.h"

#include <QDateTime>

// An archive in memory with groups of records, nothing on disk.
struct SearchFixture
{
    Document document;

    SearchFixture() { document.createInitialData(); }

    std::shared_ptr<VelloraGroup> addGroup(const QString &title)
    {
        auto group = VelloraGroup::create();
        group->setGroupTitle(title);
        group->setParent(document.container().get());
        document.container()->setGroups(document.container()->groups() << group);
        return group;
    }

    std::shared_ptr<VelloraDocument> addRecord(const std::shared_ptr<VelloraGroup> &group,
                                               const QString &title)
    {
        auto record = VelloraDocument::create();
        record->setTitle(title);
        record->setParent(group.get());
        group->setDocuments(group->documents() << record);
        return record;
    }

    // A moment in local time.
    static Date at(int year, int month, int day, int hour = 12, int minute = 0, double second = 0)
    {
        const QDateTime local(QDate(year, month, day), QTime(hour, minute));
        // The seconds, fractional ones too, are added after conversion because the QTime above
        // holds only hour and minute.
        return Date::fromDateTime(local)->addingSeconds(second);
    }
};
