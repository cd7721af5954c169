/*
 * Loads the vault's key from its file, or makes the key and the file together when there is none.
 * Both public loaders run _loadOrCreate, which starts libsodium, creates the parent folder and
 * then loops: it tries an exclusive create, and when the file is already there it opens that file,
 * checks it through the descriptor and reads it. A file still too short sends the loop round
 * again, up to the retry limit. Failures end in refuse, with a sentence built by the helpers and a
 * remedy for the user. Key files written here are remembered in createdKeys, under a mutex, for
 * wasCreatedByThisProcess.
 */
#include "infrastructure/storage/vault_key.h"

#include "core/io/atomic_write.h"
#include "core/io/file_descriptor.h"
#include "core/io/file_system_exception.h"
#include "core/text/text.h"
#include "infrastructure/storage/sodium_runtime.h"

#include <QFile>
#include <QHash>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sodium.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace nimbral {

namespace {

using Remedy = UnreadableFiles::Remedy;

[[noreturn]] void refuse(QString reason, Remedy remedy = Remedy::other, QString path = {}) {
    throw VaultKeyError(std::move(reason), remedy, std::move(path));
}

// The key files this process wrote, by path: the device and inode it wrote, so a file put back there later is not
// taken for the new one.
std::mutex createdKeysMutex;
QHash<QString, std::pair<dev_t, ino_t>> createdKeys;

QString systemText(int error) {
    return QString::fromStdString(std::generic_category().message(error));
}

QString keyFile(const QString &path) {
    return QStringLiteral("the key file ") + path;
}

QString dataFolder(const QString &folder) {
    return QStringLiteral("the data folder ") + (folder.isEmpty() ? QStringLiteral(".") : folder);
}

// Must hold the same errors that creationFailure words as the folder's fault: callers use it to
// offer Remedy::freeDataFolder beside that wording.
bool isFolderFailure(int error) {
    return error == EACCES || error == EPERM || error == EROFS || error == ENOSPC || error == EDQUOT;
}

// The folder's state when that is what stopped a new file; the system's text about the key file otherwise.
QString creationFailure(const QString &path, const QString &folder, const char *doing, int error) {
    switch (error) {
    case EACCES:
    case EPERM: return dataFolder(folder) + QStringLiteral(" is read-only (permission denied)");
    case EROFS: return dataFolder(folder) + QStringLiteral(" is read-only (read-only file system)");
    case ENOSPC: return QStringLiteral("no space left in ") + dataFolder(folder);
    case EDQUOT: return QStringLiteral("the disk quota of ") + dataFolder(folder) + QStringLiteral(" is used up");
    default:
        return keyFile(path) + QStringLiteral(" cannot be ") + QLatin1String(doing) + QStringLiteral(" (") +
               systemText(error) + u')';
    }
}

QString folderFailure(const QString &folder, const io::FileSystemException &failure) {
    const int error = failure.osErrorCode().value_or(0);
    if (error == ENOTDIR)
        return dataFolder(folder) + QStringLiteral(" cannot be created: ") + failure.path() +
               QStringLiteral(" is not a folder");
    if (error == EACCES || error == EPERM || error == EROFS)
        return dataFolder(folder) + QStringLiteral(" cannot be created: the folder above it is read-only");
    if (error == ENOSPC) return QStringLiteral("no space left to create ") + dataFolder(folder);
    return dataFolder(folder) + QStringLiteral(" cannot be created (") + failure.message() + u')';
}

QString openingFailure(const QString &path, int error) {
    if (error == ELOOP) return keyFile(path) + QStringLiteral(" is a symbolic link");
    if (error == EACCES) return keyFile(path) + QStringLiteral(" cannot be read (permission denied)");
    return keyFile(path) + QStringLiteral(" cannot be opened (") + systemText(error) + u')';
}

QString belongsToAnotherUser(const QString &path, uid_t owner) {
    return keyFile(path) + QStringLiteral(" belongs to another user (uid %1)").arg(owner);
}

// A key file another user owns refuses the open itself; chmod cannot mend that, so it is named for what it is.
// Most often it is the right key, written by a run of the player as root: its owner takes it back.
std::optional<uid_t> foreignOwner(const QByteArray &encodedPath) {
    // lstat needs no read permission on the file itself, so the owner can be learned even though
    // the open was refused.
    struct stat info {};
    if (::lstat(encodedPath.constData(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid == ::geteuid())
        return std::nullopt;
    return info.st_uid;
}

QString accessByOthers(mode_t mode) {
    // Reading is named before writing, and execute bits alone give "usable": 0644 reads as
    // readable, 0620 as writable, 0610 as usable.
    const char *access = (mode & 044) != 0 ? "readable" : (mode & 022) != 0 ? "writable" : "usable";
    return QStringLiteral(" is %1 by others (mode %2)")
        .arg(QLatin1String(access), QString::number(mode & 07777, 8).rightJustified(4, u'0'));
}

QString wrongSize(const QString &path, long long size) {
    return keyFile(path) + QStringLiteral(" is %1 bytes long instead of %2").arg(size).arg(VaultKey::kSize);
}

QString parentOf(const QString &path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QString() : path.left(slash);
}

// A write may take only part of the data, so the loop moves on by what was taken. On false, errno
// is still that of the failed write, for the caller to report.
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
        // End of file: the count returned is then below `size`, which is how the caller recognizes
        // a short key file.
        if (got == 0) break;
        total += static_cast<std::size_t>(got);
    }
    return static_cast<ssize_t>(total);
}

} // namespace

// The base class is built first, so `reason` is converted to text before it is moved into
// m_reason.
VaultKeyError::VaultKeyError(QString reason, UnreadableFiles::Remedy remedy, QString path)
    : std::runtime_error(text::toUtf8(reason).toStdString()), m_reason(std::move(reason)), m_remedy(remedy),
      m_path(std::move(path)) {}

// lstat looks at a link itself, so a symbolic link put at the path does not pass for the key file
// it leads to. The path must be spelled as it was at creation.
bool VaultKey::wasCreatedByThisProcess(const QString &path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return false;
    const std::lock_guard lock(createdKeysMutex);
    const auto found = createdKeys.constFind(path);
    return found != createdKeys.constEnd() && found->first == info.st_dev && found->second == info.st_ino;
}

// sodium_memzero is not optimized away, as a plain clear just before the memory is given up could
// be.
VaultKey::~VaultKey() {
    sodium_memzero(m_bytes.data(), m_bytes.size());
}

VaultKey::VaultKey(const VaultKey &other) : m_bytes(other.m_bytes) {}

// The result always holds a key here: _loadOrCreate returns none only when `waits` is false, and
// its other failures throw.
VaultKey VaultKey::loadOrCreate(const QString &path, const VaultKeyShortFileRetry &retry) {
    return *_loadOrCreate(path, retry, true);
}

// The default retry still matters without waiting: a file that vanishes between the two opens is
// tried again up to 10 times, with no pause.
std::optional<VaultKey> VaultKey::loadOrCreateWithoutWaiting(const QString &path) {
    return _loadOrCreate(path, VaultKeyShortFileRetry{}, false);
}

std::optional<VaultKey> VaultKey::_loadOrCreate(const QString &path, const VaultKeyShortFileRetry &retry, bool waits) {
    if (!sodiumReady()) refuse(QStringLiteral("the cryptography library (libsodium) could not start"));
    const QString parent = parentOf(path);
    try {
        io::createDirectories(parent);
    } catch (const io::FileSystemException &e) {
        refuse(folderFailure(parent, e), Remedy::freeDataFolder, parent);
    }
    const QByteArray encoded = QFile::encodeName(path);

    // One counter serves both reasons to go round. With the default 10 attempts a file that stays
    // short is read 11 times with 10 pauses of 100 ms, so it is refused after about a second.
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
            // The steps stop at the first failure, which leaves its errno. The close counts too,
            // since a write error may surface only there; release() hands the descriptor over so
            // it is not closed twice.
            if (!written) {
                // Saved before unlink, which may overwrite errno.
                const int error = errno;
                // A half-written key would be refused forever; removing it lets the next attempt start over.
                ::unlink(encoded.constData());
                refuse(creationFailure(path, parent, "written", error),
                       isFolderFailure(error) ? Remedy::freeDataFolder : Remedy::other, parent);
            }
            // If this stat fails the key is still returned; wasCreatedByThisProcess then answers
            // false for it.
            struct stat createdFile {};
            if (::stat(encoded.constData(), &createdFile) == 0) {
                const std::lock_guard lock(createdKeysMutex);
                createdKeys.insert(path, std::pair<dev_t, ino_t>(createdFile.st_dev, createdFile.st_ino));
            }
            return key;
        }
        if (errno != EEXIST) {
            const int error = errno;
            refuse(creationFailure(path, parent, "created", error),
                   isFolderFailure(error) ? Remedy::freeDataFolder : Remedy::other, parent);
        }

        // O_NONBLOCK keeps a FIFO planted at the path from blocking the open; fstat rejects it next.
        io::FileDescriptor existing(::open(encoded.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
        if (existing.get() < 0) {
            // Its creator failed and removed it between our two opens: try to create it again.
            if (errno == ENOENT && attempt < retry.attempts) continue;
            const int error = errno;
            // EACCES has two remedies: a file of another user must be taken back, while one's own
            // file needs its mode mended.
            if (error == EACCES)
                if (const std::optional<uid_t> owner = foreignOwner(encoded))
                    refuse(belongsToAnotherUser(path, *owner), Remedy::takeBackKeyFile, path);
            refuse(openingFailure(path, error),
                   error == ELOOP    ? Remedy::putBackKeyFile
                   : error == EACCES ? Remedy::restrictKeyFile
                                     : Remedy::other,
                   path);
        }
        // The checks use the open descriptor, not the path, so they describe the same file the key
        // is read from, even if the path is replaced meanwhile.
        struct stat info {};
        if (::fstat(existing.get(), &info) != 0) {
            const int error = errno;
            refuse(keyFile(path) + QStringLiteral(" cannot be inspected (") + systemText(error) + u')');
        }
        if (S_ISDIR(info.st_mode)) refuse(keyFile(path) + QStringLiteral(" is a folder"), Remedy::putBackKeyFile, path);
        if (!S_ISREG(info.st_mode))
            refuse(keyFile(path) + QStringLiteral(" is not a regular file"), Remedy::putBackKeyFile, path);
        if (info.st_uid != ::geteuid()) refuse(belongsToAnotherUser(path, info.st_uid), Remedy::takeBackKeyFile, path);
        // Any group or other bit is refused: 0600 leaves 0 under the mask, 0640 leaves 040.
        if ((info.st_mode & 077) != 0)
            refuse(keyFile(path) + accessByOthers(info.st_mode), Remedy::restrictKeyFile, path);
        // Only a file that is too long is refused at once. A shorter one may still be being
        // written, so the read below decides.
        if (info.st_size > static_cast<off_t>(kSize))
            refuse(wrongSize(path, info.st_size), Remedy::putBackKeyFile, path);

        VaultKey key;
        const ssize_t got = readUpTo(existing.get(), key.m_bytes.data(), key.m_bytes.size());
        if (got < 0) {
            const int error = errno;
            refuse(keyFile(path) + QStringLiteral(" cannot be read (") + systemText(error) + u')');
        }
        if (static_cast<std::size_t>(got) == kSize) return key;
        if (attempt >= retry.attempts) refuse(wrongSize(path, got), Remedy::putBackKeyFile, path);
        if (!waits) return std::nullopt;
        // After the pause the loop starts again with the create, so a short file its creator has
        // removed meanwhile is made afresh.
        if (retry.pause) {
            retry.pause();
        } else {
            std::this_thread::sleep_for(retry.delay);
        }
    }
}

} // namespace nimbral
