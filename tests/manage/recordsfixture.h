#pragma once

#include "fakemainviewui.h"
#include "importfixture.h"

#include "manage/mainview.h"
#include "manage/recordbuilder.h"
#include "model/velloradocument.h"

#include <QFile>
#include <QTest>

// A saved archive whose group holds archived files, with the main view on it.
struct RecordsFixture : ImportFixture
{
    FakeMainViewUi ui;
    MainView mainView{document, ui};

    RecordsFixture() { ui.group = group; }
    // File tags are set a moment after each export; let them land before the folder goes.
    ~RecordsFixture() { QTest::qWait(20); }

    // Archives a file of that name and content into the group, unlocked, and saves.
    std::shared_ptr<VelloraDocument> addRecord(const QString &fileName, const QByteArray &bytes,
                                               const QString &slipNumber = {}, const QStringList &tags = {})
    {
        const auto record = velloraForURL(document, file(fileName, bytes), group);
        if (!record)
            return nullptr;
        record->setSlipNumber(slipNumber);
        record->setTags(tags);
        record->setIsLocked(false);
        group->setDocuments(group->documents() << record);
        QString error;
        return document.saveDocument(&error) ? record : nullptr;
    }

    // Replaces the record's stored entry with other bytes.
    static bool alterStoredFile(const VelloraDocument &record)
    {
        QFile entry(record.fileURL());
        return entry.open(QIODevice::WriteOnly | QIODevice::Truncate) && entry.write("altered") == 7;
    }

    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};
