#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <unistd.h>

// A small file system of its own (a tmpfs, so root only) mounted on `folder` for as long as the
// object lives, to run out of space or of files on purpose.
class SmallDisk
{
public:
    SmallDisk(const QString &folder, const QString &options) : m_folder(folder)
    {
        QDir().mkpath(folder);
        m_mounted = QProcess::execute(QStringLiteral("mount"),
                                      {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                       options, QStringLiteral("tmpfs"), folder}) == 0;
    }
    // Lazily: an archive that still holds files open there lets go of them later.
    ~SmallDisk()
    {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("--lazy"), m_folder});
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool mounted() const { return m_mounted; }

    // Takes every free file but `keep` with empty files; false when that did not work out.
    bool fillFiles(int keep)
    {
        for (int i = 0;; ++i) {
            const QByteArray path =
                QFile::encodeName(m_folder + QStringLiteral("/.filler-") + QString::number(i));
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            if (fd < 0)
                break;
            ::close(fd);
            m_fillers.append(path);
        }
        for (int i = 0; i < keep; ++i) {
            if (m_fillers.isEmpty() || ::unlink(m_fillers.takeLast().constData()) != 0)
                return false;
        }
        return true;
    }

    // Takes all free space but about `keep` bytes with one file; false when that did not work out.
    bool fillSpace(qint64 keep)
    {
        const QByteArray path = QFile::encodeName(m_folder + QStringLiteral("/.filler-space"));
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0)
            return false;
        const QByteArray chunk(4096, 'f');
        qint64 size = 0;
        for (ssize_t written = 0; (written = ::write(fd, chunk.constData(), size_t(chunk.size()))) > 0;)
            size += written;
        const bool ok = size >= keep && ::ftruncate(fd, size - keep) == 0;
        ::close(fd);
        m_fillers.append(path);
        return ok;
    }

    // Gives back what fillFiles() and fillSpace() took.
    void empty()
    {
        for (const QByteArray &path : std::as_const(m_fillers))
            ::unlink(path.constData());
        m_fillers.clear();
    }

private:
    QString m_folder;
    bool m_mounted = false;
    QList<QByteArray> m_fillers;
};
