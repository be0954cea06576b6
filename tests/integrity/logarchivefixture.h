#pragma once

#include "../package/fakeui.h"

#include "integrity/auditlog.h"
#include "model/packageentry.h"
#include "model/velloracontainer.h"
#include "model/velloradocument.h"
#include "model/velloragroup.h"
#include "package/document.h"
#include "values/md5.h"

#include <QFile>
#include <QTemporaryDir>

// A saved archive whose records have stored files on disk, so that their state can be checked,
// and an audit log written about them.
struct LogArchiveFixture
{
    QTemporaryDir dir;
    FakeUi ui;
    Document document;
    std::shared_ptr<VelloraGroup> group;
    bool saved = false;

    explicit LogArchiveFixture(const QString &title = QStringLiteral("Belege 2026"))
    {
        document.windowControllerDidLoadNib(&ui);
        document.container()->setContainerTitle(title);
        group = VelloraGroup::create();
        group->setParent(document.container().get());
        document.container()->setGroups({group});
    }

    // A record with a stored file, added to the group; saved with the next save().
    std::shared_ptr<VelloraDocument> addRecord(const QString &name)
    {
        const QByteArray bytes = name.toUtf8().repeated(50);
        auto record = VelloraDocument::create();
        record->setName(name);
        record->setTitle(name);
        record->setPath(QStringLiteral("Files/%1/%2").arg(record->uniqueID(), name));
        record->setString(saltedMd5String(bytes, document.sealSalt()));
        record->setParent(group.get());
        auto folder = vellora::FileWrapper::directory();
        (void)folder->addChild(name,
                               vellora::FileWrapper::regularFile(encodePackageEntry({bytes, "png", {}})));
        (void)folder->addChild(name + QStringLiteral(".png"), vellora::FileWrapper::regularFile("png"));
        document.checkForFilesWrapper();
        (void)document.filesFileWrapper()->addChild(record->uniqueID(), folder);
        group->setDocuments(group->documents() << record);
        return record;
    }

    bool save()
    {
        QString error;
        saved = document.saveToURL(dir.filePath(QStringLiteral("Archive.vlrdoc")), &error);
        return saved;
    }

    // Replaces the record's stored bytes on disk, as damage behind the archive's back would.
    bool alter(const VelloraDocument &record)
    {
        QFile entry(document.packagePath() + u'/' + record.path());
        return entry.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               entry.write(encodePackageEntry({"altered", "png", {}})) > 0;
    }

    void log(const VelloraDocument &record, qint64 kind = AuditLogCreated)
    {
        createLogObjectForDocument(document, record, kind);
    }
};
