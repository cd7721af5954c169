#pragma once

#include "infrastructure/storage/data_root.h"

#include <QByteArray>
#include <QString>
#include <stdexcept>

namespace nimbral {

// The host folder cannot be trusted: a link, another user's folder, or one that others may write to.
class UntrustedTrailerHostDirectoryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where the trailer host page lives: "trailer_host" in the application folder, or the temporary folder's
// "ZozozavEROD_trailer_host" when the user has no home at all.
QString trailerHostDirectory(const DataRootEnvironment &environment);

// Creates the folder (mode 0700) when missing, refuses it when untrusted, then writes `pageName` in it
// atomically. Throws UntrustedTrailerHostDirectoryError or FileSystemException; nothing is written then.
// The check runs before every write because a shared temporary folder can be replaced between loads.
void writeTrailerHostPage(const QString &directory, const QString &pageName, const QByteArray &page);

} // namespace nimbral
