#pragma once

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QtGlobal>

// A configuration folder for the scanner library that offers only its test backend, with the
// backend's start-up values (`test.conf`) given by the test. The library reads the files whenever
// it starts (again once no scanner service is left), but takes the folder's location only once
// per process: every test of a process writes into the same folder.
class TestBackend
{
public:
    explicit TestBackend(const QMap<QByteArray, QByteArray> &values = {}, bool enabled = true)
    {
        QMap<QByteArray, QByteArray> conf = {
            {"number_of_devices", "2"},
            {"mode", "Color"},
            {"depth", "8"},
            {"resolution", "75.0"},
            {"test-picture", "\"Solid white\""},
            {"geometry_max", "300.0"},
            {"br_x", "80.0"},
            {"br_y", "100.0"},
        };
        conf.insert(values);
        write("dll.conf", enabled ? "test\n" : "");
        QByteArray text;
        for (auto it = conf.cbegin(); it != conf.cend(); ++it)
            text += it.key() + ' ' + it.value() + '\n';
        write("test.conf", text);
        qputenv("SANE_CONFIG_DIR", QFile::encodeName(folder().path()));
    }

    // A place for the test's files, emptied when the test ends.
    QString path(const QString &name) const { return m_files.filePath(name); }

private:
    void write(const char *name, const QByteArray &text)
    {
        QFile file(folder().filePath(QString::fromLatin1(name)));
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            qFatal("Cannot write the scanner configuration");
    }

    static QTemporaryDir &folder()
    {
        static QTemporaryDir configuration;
        return configuration;
    }

    QTemporaryDir m_files;
};
