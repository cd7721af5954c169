#include "infrastructure/storage/source_vault_storage.h"

#include "core/async/worker.h"
#include "infrastructure/storage/data_protector.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nimbral {

namespace {

const QString kPermissionDenied = QStringLiteral(" cannot be read (permission denied)");

bool isPermissionError(int error) {
    return error == EACCES || error == EPERM;
}

// errno of stat, or 0 with `info` filled.
int statError(const QString &path, struct stat &info) {
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? 0 : errno;
}

// The folder on the way from the vault down to `path` that this user may not search: the parent of the first
// step whose stat is refused.
QString unsearchableFolder(const QString &vaultDirectory, const QString &path) {
    QStringList steps{vaultDirectory};
    const QStringList below = path.mid(vaultDirectory.size()).split(u'/', Qt::SkipEmptyParts);
    for (const QString &name : below)
        steps.append(steps.back() + u'/' + name);
    QString folder = vaultDirectory.left(std::max<qsizetype>(vaultDirectory.lastIndexOf(u'/'), 0));
    for (const QString &step : steps) {
        struct stat info {};
        if (isPermissionError(statError(step, info))) return folder;
        folder = step;
    }
    return folder;
}

struct FileAccess {
    bool present = false;
    std::optional<UnreadableFiles> refused; // why this user may not read it
};

UnreadableFiles accessRefused(const QString &what, const QString &path) {
    return {what + path + kPermissionDenied, UnreadableFiles::Remedy::grantAccess, path};
}

// Whether a regular file is at `path` that this user may open; stat and open only, so cheap enough for the
// UI thread, which is where a test drops its permission override.
FileAccess accessOf(const QString &vaultDirectory, const QString &path) {
    struct stat info {};
    const int error = statError(path, info);
    if (isPermissionError(error))
        return {false, accessRefused(QStringLiteral("the data folder "), unsearchableFolder(vaultDirectory, path))};
    if (error != 0 || !S_ISREG(info.st_mode)) return {};
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (isPermissionError(errno)) return {false, accessRefused(QStringLiteral("the saved file "), path)};
        return {};
    }
    ::close(fd);
    return {true, std::nullopt};
}

} // namespace

QCoro::Task<std::optional<UnreadableFiles>>
SourceVaultStorage::findMendableReadFailure(std::optional<QString> sourceId) {
    if (!sourceId) co_return accessOf(m_directory, _indexFile()).refused;
    if (!isValidSourceId(*sourceId)) co_return std::nullopt;

    // Small files first: one that opens settles it.
    QStringList present;
    for (const QString &file :
         {_secretFileFor(*sourceId), _activityFileFor(*sourceId), _epgFileFor(*sourceId), _cacheFileFor(*sourceId)}) {
        const FileAccess access = accessOf(m_directory, file);
        if (access.refused) co_return access.refused;
        if (access.present) present.append(file);
    }
    if (present.isEmpty()) co_return std::nullopt;

    // On a worker: reading the key may wait for a short key file to fill, and a cache may be large.
    auto diagnose = [protector = m_protector, present]() -> std::optional<UnreadableFiles> {
        if (std::optional<VaultKeyError> keyFailure = protector->keyFailure())
            return UnreadableFiles{keyFailure->reason(), keyFailure->remedy(), keyFailure->path()};
        int refusedByKey = 0;
        for (const QString &file : present) {
            std::optional<QByteArray> sealed;
            try {
                sealed = _readRegularFile(file);
            } catch (const io::FileSystemException &) {
                // Unreadable for a reason of its own; the others decide.
            }
            if (!sealed) continue;
            try {
                (void)protector->unprotectInPlace(std::move(*sealed));
                return std::nullopt;
            } catch (const DataProtectionError &) {
                ++refusedByKey;
            }
        }
        // One file alone may just be damaged; several that all fail were sealed with another key.
        if (refusedByKey < 2) return std::nullopt;
        const QString keyFile = protector->keyFilePath();
        return UnreadableFiles{
            QStringLiteral("the saved files were sealed with another key than the key file ") + keyFile,
            UnreadableFiles::Remedy::sealedByAnotherKey, keyFile, VaultKey::wasCreatedByThisProcess(keyFile)};
    };
    QCoro::Task<std::optional<UnreadableFiles>> diagnosing = async::onWorker(std::move(diagnose));
    co_return co_await diagnosing;
}

} // namespace nimbral
