/*
 * Chooses the folder for the trailer host page and writes the page there, with the ownership and
 * mode checks run between creating the folder and writing into it.
 */
#include "infrastructure/trailer/trailer_host_directory.h"

#include "core/io/atomic_write.h"

#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

namespace nimbral {

namespace {

void refuseUntrusted(const QString &directory) {
    struct stat status {};
    // lstat describes a link itself, not its target, so a link to a folder fails the folder test
    // below.
    if (::lstat(QFile::encodeName(directory).constData(), &status) != 0)
        throw UntrustedTrailerHostDirectoryError("trailer host folder cannot be inspected");
    if (!S_ISDIR(status.st_mode)) throw UntrustedTrailerHostDirectoryError("trailer host folder is not a folder");
    if (status.st_uid != ::geteuid())
        throw UntrustedTrailerHostDirectoryError("trailer host folder belongs to another user");
    // Mode 0755 passes; 0775 keeps the group write bit and is refused.
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        throw UntrustedTrailerHostDirectoryError("trailer host folder is writable by others");
}

} // namespace

QString trailerHostDirectory(const DataRootEnvironment &environment) {
    const DataLocations locations = DataLocations::resolve(environment);
    // Without any home the vault sits in the temporary folder, outside the application folder.
    if (!locations.vaultDirectory.startsWith(locations.appDirectory + QLatin1Char('/')))
        return environment.tempPath + QStringLiteral("/ZozozavEROD_trailer_host");
    return locations.appDirectory + QStringLiteral("/trailer_host");
}

void writeTrailerHostPage(const QString &directory, const QString &pageName, const QByteArray &page) {
    io::createDirectories(directory);
    // Runs after the creation because lstat fails on a missing folder.
    refuseUntrusted(directory);
    io::writeFileAtomically(directory + QLatin1Char('/') + pageName, page);
}

} // namespace nimbral
