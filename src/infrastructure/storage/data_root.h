#pragma once

#include <QString>
#include <optional>

namespace nimbral {

// What decides where the user's data lives, read from the process when needed and injected in tests.
struct DataRootEnvironment {
    std::optional<QString> localAppData; // LOCALAPPDATA
    std::optional<QString> xdgDataHome;  // XDG_DATA_HOME
    std::optional<QString> home;         // HOME
    std::optional<QString> passwdHome;   // home directory of the effective user's passwd entry
    QString tempPath;                    // the system temporary folder

    static DataRootEnvironment fromProcess();
};

// The application's files. The key file lies beside the vault, never inside it, so a copied vault
// directory alone cannot be read.
struct DataLocations {
    QString appDirectory;   // <root>/ZozozavEROD
    QString vaultDirectory; // <root>/ZozozavEROD/vault, or <temp>/ZozozavEROD_vault without any home
    QString keyFile;        // <root>/ZozozavEROD/vault.key

    // The root is LOCALAPPDATA as read when it is not blank after trimming; else an absolute, non-blank
    // XDG_DATA_HOME; else HOME (or the passwd home) + "/.local/share"; else the temporary folder.
    static DataLocations resolve(const DataRootEnvironment &environment);
    static DataLocations forProcess() { return resolve(DataRootEnvironment::fromProcess()); }
};

} // namespace nimbral
