/*
 * Turns environment values and the user's passwd entry into the paths the application stores
 * under. Gathering the inputs is separate from choosing among them: the choice reads just the
 * struct it is given, so equal inputs give equal paths. Nothing here creates a directory or checks
 * that one exists.
 */
#include "infrastructure/storage/data_root.h"

#include "core/text/text.h"

#include <QDir>
#include <QFile>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace nimbral {

namespace {

const QString kAppFolder = QStringLiteral("/ZozozavEROD");

std::optional<QString> environmentValue(const char *name) {
    if (!qEnvironmentVariableIsSet(name)) return std::nullopt;
    return qEnvironmentVariable(name);
}

std::optional<QString> passwdHomeDirectory() {
    long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system names no limit; the fixed size then stands in.
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    struct passwd entry {};
    struct passwd *found = nullptr;
    // A user without an entry is no error: the call returns 0 and leaves `found` null, so both are
    // tested.
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr)
        return std::nullopt;
    return QFile::decodeName(found->pw_dir);
}

bool isUsable(const std::optional<QString> &value) {
    return value.has_value() && !text::isBlank(*value);
}

} // namespace

DataRootEnvironment DataRootEnvironment::fromProcess() {
    return DataRootEnvironment{
        environmentValue("LOCALAPPDATA"),
        environmentValue("XDG_DATA_HOME"),
        environmentValue("HOME"),
        passwdHomeDirectory(),
        QDir::tempPath(),
    };
}

DataLocations DataLocations::resolve(const DataRootEnvironment &environment) {
    std::optional<QString> root;
    if (isUsable(environment.localAppData)) {
        root = *environment.localAppData;
    } else if (isUsable(environment.xdgDataHome) && environment.xdgDataHome->startsWith(QLatin1Char('/'))) {
        root = *environment.xdgDataHome;
    } else if (isUsable(environment.home)) {
        // With HOME=/home/a the vault becomes /home/a/.local/share/ZozozavEROD/vault.
        root = *environment.home + QStringLiteral("/.local/share");
    } else if (isUsable(environment.passwdHome)) {
        root = *environment.passwdHome + QStringLiteral("/.local/share");
    }

    if (root) {
        const QString app = *root + kAppFolder;
        return DataLocations{app, app + QStringLiteral("/vault"), app + QStringLiteral("/vault.key")};
    }
    // Here the vault is a sibling of the application folder, not its child: /tmp/ZozozavEROD_vault
    // beside /tmp/ZozozavEROD/vault.key.
    const QString app = environment.tempPath + kAppFolder;
    return DataLocations{app, environment.tempPath + QStringLiteral("/ZozozavEROD_vault"),
                         app + QStringLiteral("/vault.key")};
}

} // namespace nimbral
