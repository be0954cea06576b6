/*
 * Sets up a document with its UI loaded and one new group under its container, then saves it as
 * Archive.vlrdoc in a temporary folder, with `saved` telling whether that save worked. file()
 * writes input files into the folder's in/ subfolder, making it as needed, and returns an empty
 * path when the write fails or falls short.
 */
#pragma once

#include "../package/fakeui.h"

#include "model/velloracontainer.h"
#include "model/velloragroup.h"
#include "model/vellorapreferences.h"
#include "package/document.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// A saved archive with one group, and a folder of files to import.
struct ImportFixture
{
    // Declared first, so it is destroyed last, after the document whose archive lives in it.
    QTemporaryDir dir;
    FakeUi documentUi;
    Document document;
    std::shared_ptr<VelloraGroup> group;

    ImportFixture()
    {
        document.windowControllerDidLoadNib(&documentUi);
        group = VelloraGroup::create();
        group->setParent(document.container().get());
        document.container()->setGroups({group});
        QString error;
        saved = document.saveToURL(dir.filePath(QStringLiteral("Archive.vlrdoc")), &error);
    }

    // A file to import, with the given bytes.
    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(QStringLiteral("in/") + name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            return {};
        return path;
    }

    VelloraPreferences &settings() { return *document.preferences(); }

    bool saved = false;
};
