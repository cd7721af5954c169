#include "infrastructure/storage/vault_key.h"

#include "core/io/atomic_write.h"
#include "core/io/file_descriptor.h"
#include "core/io/file_system_exception.h"
#include "core/text/text.h"
#include "infrastructure/storage/sodium_runtime.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sodium.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace nimbral {

namespace {

[[noreturn]] void refuse(const QString &path, const std::string &reason) {
    throw VaultKeyError("Key file " + text::toUtf8(path).toStdString() + " refused: " + reason);
}

[[noreturn]] void refuseWithErrno(const QString &path, const std::string &operation, int error) {
    refuse(path, operation + ": " + std::generic_category().message(error));
}

QString parentOf(const QString &path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QString() : path.left(slash);
}

bool writeAll(int fd, const unsigned char *data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Reads up to `size` bytes; the count read, or -1 on an error.
ssize_t readUpTo(int fd, unsigned char *data, std::size_t size) {
    std::size_t total = 0;
    while (total < size) {
        const ssize_t got = ::read(fd, data + total, size - total);
        if (got < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (got == 0) break;
        total += static_cast<std::size_t>(got);
    }
    return static_cast<ssize_t>(total);
}

} // namespace

VaultKey::~VaultKey() {
    sodium_memzero(m_bytes.data(), m_bytes.size());
}

VaultKey::VaultKey(const VaultKey &other) : m_bytes(other.m_bytes) {}

VaultKey VaultKey::loadOrCreate(const QString &path, VaultKeyShortFileRetry retry) {
    if (!sodiumReady()) refuse(path, "the cryptography library could not start");
    const QString parent = parentOf(path);
    try {
        io::createDirectories(parent);
    } catch (const io::FileSystemException &e) {
        refuse(path, e.what());
    }
    const QByteArray encoded = QFile::encodeName(path);

    for (int attempt = 0;; ++attempt) {
        io::FileDescriptor created(
            ::open(encoded.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (created.get() >= 0) {
            VaultKey key;
            randombytes_buf(key.m_bytes.data(), key.m_bytes.size());
            // The mode is set again in case a restrictive umask was not the only thing at work.
            const bool written = ::fchmod(created.get(), 0600) == 0 &&
                                 writeAll(created.get(), key.m_bytes.data(), key.m_bytes.size()) &&
                                 ::fsync(created.get()) == 0 && ::close(created.release()) == 0;
            if (!written) {
                const int error = errno;
                // A half-written key would be refused forever; removing it lets the next attempt start over.
                ::unlink(encoded.constData());
                refuseWithErrno(path, "cannot write a new key", error);
            }
            return key;
        }
        if (errno != EEXIST) refuseWithErrno(path, "cannot create", errno);

        // O_NONBLOCK keeps a FIFO planted at the path from blocking the open; fstat rejects it next.
        io::FileDescriptor existing(::open(encoded.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
        if (existing.get() < 0) {
            // Its creator failed and removed it between our two opens: try to create it again.
            if (errno == ENOENT && attempt < retry.attempts) continue;
            refuseWithErrno(path, "cannot open", errno);
        }
        struct stat info {};
        if (::fstat(existing.get(), &info) != 0) refuseWithErrno(path, "cannot inspect", errno);
        if (!S_ISREG(info.st_mode)) refuse(path, "not a regular file");
        if (info.st_uid != ::geteuid()) refuse(path, "owned by another user");
        if ((info.st_mode & 077) != 0) refuse(path, "group or others have access");
        if (info.st_size > static_cast<off_t>(kSize)) refuse(path, "longer than a key");

        VaultKey key;
        const ssize_t got = readUpTo(existing.get(), key.m_bytes.data(), key.m_bytes.size());
        if (got < 0) refuseWithErrno(path, "cannot read", errno);
        if (static_cast<std::size_t>(got) == kSize) return key;
        if (attempt >= retry.attempts) refuse(path, "shorter than a key");
        std::this_thread::sleep_for(retry.delay);
    }
}

} // namespace nimbral
