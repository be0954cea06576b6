#pragma once

#include <QByteArray>
#include <QString>

#include <utility>

// The system calls behind file wrappers that touch the disk: every path is resolved beneath an
// open directory, without following symbolic links.
namespace vellora::beneath {

// Owns a file descriptor (-1 for none) and closes it. File nodes read from disk share the one of
// the folder they were read from, which stays open until the last of them is gone.
class FileDescriptor final
{
public:
    explicit FileDescriptor(int fd) noexcept : m_fd(fd) {}
    ~FileDescriptor();
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;

    [[nodiscard]] int fd() const noexcept { return m_fd; }
    [[nodiscard]] bool isValid() const noexcept { return m_fd >= 0; }
    // Closes now; false with errno set when close() reports an error (a delayed write failure).
    [[nodiscard]] bool close() noexcept;
    // Gives the descriptor up to another owner.
    [[nodiscard]] int release() noexcept { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

// openat2() with RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS: a symbolic link anywhere on the way
// fails with ELOOP and a path leaving `directoryFd` with EXDEV. O_CLOEXEC and O_NOCTTY are added.
// Returns the descriptor, or -1 with errno set.
[[nodiscard]] int open(int directoryFd, const QByteArray &relativePath, int flags, unsigned mode = 0);

// Writes all of `size` bytes, retrying short writes; false with the reason otherwise.
[[nodiscard]] bool writeAll(int fd, const char *data, qint64 size, QString *errorString);

// The text of an errno value.
[[nodiscard]] QString errorText(int error);

} // namespace vellora::beneath
