#include "manage/exportfile.h"

#include "localize/localizedstring.h"
#include "model/velloradocument.h"
#include "platform/filewrapper/filename.h"
#include "platform/system/durablewrite.h"
#include "values/objectdescription.h"
#include "values/stringconversions.h"

#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Far beyond any real run of equal names; a folder full of them is refused.
constexpr int maxNumber = 100000;

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString oneFileName(QString text)
{
    return text.replace(u'/', u'_').replace(QChar(0), u'_');
}

// File systems without the no-replace flag (network ones) still refuse to link over a name.
bool renameNoReplace(const QByteArray &from, const QByteArray &to, int *error)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        *error = errno;
        return false;
    }
    if (::link(from.constData(), to.constData()) != 0) {
        *error = errno;
        return false;
    }
    ::unlink(from.constData());
    return true;
}

// A file written under a hidden temporary name in its target folder; removed again unless it
// was moved to its name.
class PendingFile
{
public:
    PendingFile() = default;
    PendingFile(const PendingFile &) = delete;
    PendingFile &operator=(const PendingFile &) = delete;
    ~PendingFile()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
        if (!m_path.isEmpty())
            ::unlink(m_path.constData());
    }

    bool create(const QString &folder, int *error)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QString name = u"/.vellora-%1.part"_s.arg(QRandomGenerator::global()->generate64(), 0, 36);
            const QByteArray path = QFile::encodeName(folder + name);
            m_descriptor =
                ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
            if (m_descriptor >= 0) {
                m_path = path;
                return true;
            }
            if (errno != EEXIST)
                break;
        }
        *error = errno;
        return false;
    }

    // Unbuffered, so that every write reaches the file at once and a failed one is seen.
    bool openDevice(QFile &device, int *error) const
    {
        if (device.open(m_descriptor, QIODevice::WriteOnly | QIODevice::Unbuffered,
                        QFileDevice::DontCloseHandle))
            return true;
        *error = EIO;
        return false;
    }

    // Network file systems report some write errors only when the file is synced or closed.
    bool finish(int *error)
    {
        const bool synced = ::fdatasync(m_descriptor) == 0;
        if (!synced)
            *error = errno;
        const bool closed = ::close(m_descriptor) == 0;
        if (synced && !closed)
            *error = errno;
        m_descriptor = -1;
        return synced && closed;
    }

    bool moveTo(const QString &target, ExistingFile existing, int *error)
    {
        const QByteArray to = QFile::encodeName(target);
        if (existing == ExistingFile::Replace) {
            if (::rename(m_path.constData(), to.constData()) != 0) {
                *error = errno;
                return false;
            }
        } else if (!renameNoReplace(m_path, to, error)) {
            return false;
        }
        m_path.clear();
        return true;
    }

private:
    int m_descriptor = -1;
    QByteArray m_path;
};

// The file being written, which remembers why a write fell short: a write that the disk took only
// part of before it filled up reports no error of its own, and the copy must not then be taken
// for a damaged source.
class TargetFile final : public QFile
{
public:
    int writeError() const { return m_writeError; }

protected:
    qint64 writeData(const char *data, qint64 size) override
    {
        errno = 0;
        const qint64 written = QFile::writeData(data, size);
        if (written != size && m_writeError == 0)
            m_writeError = errno != 0 ? errno : EIO;
        return written;
    }

private:
    int m_writeError = 0;
};

ExportFileResult failed(const QString &path, int error)
{
    return {ExportFileResult::Outcome::Failed, path, systemError(error)};
}

} // namespace

QString ExportFileName::numbered(int number) const
{
    const QString numberPart = number > 1 ? u" (%1)"_s.arg(number) : QString();
    const QString suffix = extension.isEmpty() ? numberPart : numberPart + u'.' + extension;
    return vellora::fitFileName(base, suffix);
}

ExportFileName exportedCopyName(const VelloraDocument &record)
{
    const QString label = localizedString(u"FILE_COPY_LABEL"_s);
    const QString name = objectDescription(record.value(u"name"));
    const QString slip = record.slipNumber();
    const QString base = slip.isEmpty() ? u"(%1) %2"_s.arg(label, name)
                                        : u"(%1) %2_%3"_s.arg(label, allowedPathString(slip), name);
    return {oneFileName(base), oneFileName(record.extension())};
}

ExportFileResult writeExportFile(const QString &folder, const ExportFileName &name, QByteArrayView bytes,
                                 ExistingFile existing)
{
    return writeExportFile(
        folder, name,
        [bytes](QIODevice &file) { return file.write(bytes.data(), bytes.size()) == bytes.size(); },
        existing);
}

ExportFileResult writeExportFile(const QString &folder, const ExportFileName &name,
                                 const ExportFileContents &fill, ExistingFile existing)
{
    const QString first = folder + u'/' + name.numbered(1);
    PendingFile file;
    int error = 0;
    if (!file.create(folder, &error))
        return failed(first, error);
    {
        TargetFile device;
        if (!file.openDevice(device, &error))
            return failed(first, error);
        errno = 0;
        if (!fill(device)) {
            if (device.writeError() != 0)
                return failed(first, device.writeError());
            if (device.error() == QFileDevice::NoError)
                return {ExportFileResult::Outcome::Corrupted, first, {}};
            return failed(first, errno ? errno : EIO);
        }
    }
    if (!file.finish(&error))
        return failed(first, error);
    for (int number = 1; number <= maxNumber; ++number) {
        const QString target = folder + u'/' + name.numbered(number);
        if (!file.moveTo(target, existing, &error)) {
            if (error == EEXIST && existing == ExistingFile::KeepAndNumber)
                continue;
            return failed(target, error);
        }
        if (!syncFolder(folder, &error))
            return failed(target, error);
        return {ExportFileResult::Outcome::Written, target, {}};
    }
    return failed(first, EEXIST);
}
