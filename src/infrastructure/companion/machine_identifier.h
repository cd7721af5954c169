#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace nimbral {

// A stable per-machine text that only ever enters the device fingerprint hash. Never fails and starts no
// process. Safe to call on a worker thread.
class MachineIdentifier {
public:
    // The systemd machine id, then the D-Bus copy of it.
    static QStringList defaultIdFiles();

    // The first file whose trimmed content is 32 hexadecimal characters, lower-cased; otherwise the
    // fallback built from this machine's host name and the USERNAME variable.
    static QString read(const QStringList &idFiles = defaultIdFiles());

    // "win_fallback_" + host name + "_" + user name ("user" when there is none), lower-cased.
    static QString fallbackIdentifier(const QString &hostName, const std::optional<QString> &userName);
};

} // namespace nimbral
