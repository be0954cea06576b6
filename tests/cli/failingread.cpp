// Preloaded into vellora-cli by the tests to stand for a disk that fails to read one file: every
// pread() of a file whose path ends with $VELLORA_TEST_FAILING_READ fails with EIO.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using PreadFunction = ssize_t (*)(int, void *, size_t, off_t);

bool failsToRead(int fd)
{
    const char *suffix = std::getenv("VELLORA_TEST_FAILING_READ");
    if (!suffix || !*suffix)
        return false;
    char link[64];
    char path[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = ::readlink(link, path, sizeof path - 1);
    if (length <= 0)
        return false;
    path[length] = '\0';
    const size_t suffixLength = std::strlen(suffix);
    return size_t(length) >= suffixLength && std::strcmp(path + length - suffixLength, suffix) == 0;
}

ssize_t failingRead(const char *name, int fd, void *buffer, size_t count, off_t offset)
{
    if (failsToRead(fd)) {
        errno = EIO;
        return -1;
    }
    const auto real = reinterpret_cast<PreadFunction>(::dlsym(RTLD_NEXT, name));
    return real(fd, buffer, count, offset);
}

} // namespace

extern "C" ssize_t pread(int fd, void *buffer, size_t count, off_t offset)
{
    return failingRead("pread", fd, buffer, count, offset);
}

extern "C" ssize_t pread64(int fd, void *buffer, size_t count, off_t offset)
{
    return failingRead("pread64", fd, buffer, count, offset);
}
