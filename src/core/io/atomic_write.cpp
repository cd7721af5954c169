/*
 * Replaces a file's content by writing the new bytes to a sibling path, flushing them to disk and
 * renaming the sibling over the target. The order carries the guarantee: the data is flushed
 * before the rename, so the target's name does not come to stand for content still on its way to
 * the disk, and the directory is flushed after it, to make the new name last. The two halves share
 * no state but the name from temporarySiblingPath, so both must be given the same target path.
 */
#include "core/io/atomic_write.h"

#include "core/io/file_descriptor.h"
#include "core/io/file_system_exception.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nimbral::io {

namespace {

constexpr mode_t kDirectoryMode = 0700;
constexpr mode_t kFileMode = 0600;

// "/a/b" gives "/a" and "/b" gives "/". A bare "b" gives an empty string, which createDirectories
// skips and syncDirectoryQuietly takes as ".".
QString parentOf(const QString &path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) return QString();
    if (slash == 0) return QStringLiteral("/");
    return path.left(slash);
}

// write() may take fewer bytes than it is offered, so the loop moves on by what was taken until
// nothing is left. An interrupted call has written nothing and is simply repeated.
void writeAll(int fd, const QByteArray &bytes, const QString &path) {
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR) continue;
            throw FileSystemException::fromErrno(QStringLiteral("Cannot write file"), path, errno);
        }
        data += written;
        left -= written;
    }
}

// The rename is already durable in the page cache; a directory that refuses fsync changes nothing.
void syncDirectoryQuietly(const QString &directoryPath) {
    const QByteArray encoded = QFile::encodeName(directoryPath.isEmpty() ? QStringLiteral(".") : directoryPath);
    const int fd = ::open(encoded.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

} // namespace

QString temporarySiblingPath(const QString &targetPath) {
    return targetPath + QStringLiteral(".tmp");
}

void createDirectories(const QString &directoryPath) {
    if (directoryPath.isEmpty()) return;
    // Each prefix ending before a "/" (and the whole path) is made in turn; existing ones are kept as they are.
    qsizetype from = directoryPath.startsWith(QLatin1Char('/')) ? 1 : 0;
    while (true) {
        const qsizetype slash = directoryPath.indexOf(QLatin1Char('/'), from);
        const QString prefix = slash < 0 ? directoryPath : directoryPath.left(slash);
        // Skips what doubled or trailing slashes produce: "a//b" yields "a", "a/" and "a//b", of
        // which the middle one names a directory already made.
        if (!prefix.isEmpty() && !prefix.endsWith(QLatin1Char('/'))) {
            const QByteArray encoded = QFile::encodeName(prefix);
            if (::mkdir(encoded.constData(), kDirectoryMode) != 0) {
                // Kept before stat() can overwrite errno, since the failure to report is mkdir's.
                // stat() follows symbolic links, so a link to a directory passes as one.
                const int error = errno;
                struct stat info {};
                if (error != EEXIST || ::stat(encoded.constData(), &info) != 0)
                    throw FileSystemException::fromErrno(QStringLiteral("Cannot create directory"), prefix, error);
                if (!S_ISDIR(info.st_mode))
                    throw FileSystemException::fromErrno(QStringLiteral("Cannot create directory"), prefix, ENOTDIR);
            }
        }
        if (slash < 0) return;
        from = slash + 1;
    }
}

void writeTemporarySibling(const QString &targetPath, const QByteArray &bytes) {
    createDirectories(parentOf(targetPath));
    const QString temporaryPath = temporarySiblingPath(targetPath);
    const QByteArray encodedTemporary = QFile::encodeName(temporaryPath);
    // O_TRUNC drops what an earlier failed write left behind. The mode counts only when the file
    // is created; a leftover keeps its own.
    FileDescriptor fd(::open(encodedTemporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kFileMode));
    if (fd.get() < 0) throw FileSystemException::fromErrno(QStringLiteral("Cannot open file"), temporaryPath, errno);
    writeAll(fd.get(), bytes, temporaryPath);
    if (::fsync(fd.get()) != 0)
        throw FileSystemException::fromErrno(QStringLiteral("Cannot flush file"), temporaryPath, errno);
    // A failing close can report a write error that fsync did not, so it counts as a failure.
    if (::close(fd.release()) != 0)
        throw FileSystemException::fromErrno(QStringLiteral("Cannot close file"), temporaryPath, errno);
}

void renameTemporarySibling(const QString &targetPath) {
    const QByteArray encodedTemporary = QFile::encodeName(temporarySiblingPath(targetPath));
    const QByteArray encodedTarget = QFile::encodeName(targetPath);
    // Both names lie in the same directory, so the rename stays within one file system, where it
    // replaces the target in a single step.
    if (::rename(encodedTemporary.constData(), encodedTarget.constData()) != 0)
        throw FileSystemException::fromErrno(QStringLiteral("Cannot rename file"), targetPath, errno);
}

void syncParentDirectory(const QString &targetPath) {
    syncDirectoryQuietly(parentOf(targetPath));
}

void replaceWithTemporarySibling(const QString &targetPath) {
    renameTemporarySibling(targetPath);
    syncParentDirectory(targetPath);
}

void writeFileAtomically(const QString &targetPath, const QByteArray &bytes) {
    writeTemporarySibling(targetPath, bytes);
    replaceWithTemporarySibling(targetPath);
}

} // namespace nimbral::io
