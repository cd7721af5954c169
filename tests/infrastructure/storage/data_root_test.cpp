/*
 * Checks where DataLocations puts the vault directory and the key file. The first test hands
 * resolve() made-up environments, so the variables of the machine play no part, and compares both
 * paths row by row. The second goes through forProcess() with a real variable of the test process,
 * which it sets, removes and then puts back.
 */
#include "infrastructure/storage/data_root.h"

#include <gtest/gtest.h>

#include <optional>

namespace nimbral {
namespace {

TEST(DataRootTest, ChoosesTheFirstUsableRootInOrder) {
    struct Case {
        const char *name;
        // The values stand in order of preference: LOCALAPPDATA, XDG_DATA_HOME, HOME, the passwd
        // home, the temporary folder. An absent or blank one gives way to the next, and so does a
        // relative XDG_DATA_HOME: "data" is passed over and "/home/u" leads to
        // "/home/u/.local/share/ZozozavEROD/vault".
        DataRootEnvironment environment;
        const char *vaultDirectory;
        const char *keyFile;
    };
    // Stands for a variable that is absent, as opposed to QString(""), which is set but empty.
    const std::optional<QString> unset;
    const Case cases[] = {
        {"LOCALAPPDATA wins and is taken as read, untrimmed",
         {QString(" /data/local "), QString("/xdg"), QString("/home/u"), QString("/home/pw"), "/tmp"},
         " /data/local /ZozozavEROD/vault",
         " /data/local /ZozozavEROD/vault.key"},
        {"LOCALAPPDATA of spaces only is ignored",
         {QString(" \t "), QString("/xdg"), QString("/home/u"), unset, "/tmp"},
         "/xdg/ZozozavEROD/vault",
         "/xdg/ZozozavEROD/vault.key"},
        {"empty LOCALAPPDATA is ignored",
         {QString(""), unset, QString("/home/u"), unset, "/tmp"},
         "/home/u/.local/share/ZozozavEROD/vault",
         "/home/u/.local/share/ZozozavEROD/vault.key"},
        {"relative XDG_DATA_HOME is ignored",
         {unset, QString("data"), QString("/home/u"), QString("/home/pw"), "/tmp"},
         "/home/u/.local/share/ZozozavEROD/vault",
         "/home/u/.local/share/ZozozavEROD/vault.key"},
        {"blank XDG_DATA_HOME is ignored",
         {unset, QString("  "), QString("/home/u"), unset, "/tmp"},
         "/home/u/.local/share/ZozozavEROD/vault",
         "/home/u/.local/share/ZozozavEROD/vault.key"},
        {"blank HOME falls back to the passwd entry",
         {unset, unset, QString(" "), QString("/home/pw"), "/tmp"},
         "/home/pw/.local/share/ZozozavEROD/vault",
         "/home/pw/.local/share/ZozozavEROD/vault.key"},
        {"no home at all gives the temporary folder",
         {unset, unset, unset, unset, "/var/tmp"},
         "/var/tmp/ZozozavEROD_vault",
         "/var/tmp/ZozozavEROD/vault.key"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const DataLocations locations = DataLocations::resolve(c.environment);
        EXPECT_EQ(locations.vaultDirectory, c.vaultDirectory);
        EXPECT_EQ(locations.keyFile, c.keyFile);
    }
}

TEST(DataRootTest, ReadsTheProcessEnvironmentAtTheMomentOfUse) {
    // qgetenv gives an empty array for an unset variable as well as for an empty one, so wasSet is
    // needed to restore the right state.
    const QByteArray saved = qgetenv("LOCALAPPDATA");
    const bool wasSet = qEnvironmentVariableIsSet("LOCALAPPDATA");
    qputenv("LOCALAPPDATA", "/srv/profile");
    EXPECT_EQ(DataLocations::forProcess().vaultDirectory, "/srv/profile/ZozozavEROD/vault");
    qunsetenv("LOCALAPPDATA");
    // A path remembered from the call above would still name /srv/profile here.
    EXPECT_NE(DataLocations::forProcess().vaultDirectory, "/srv/profile/ZozozavEROD/vault");
    if (wasSet) qputenv("LOCALAPPDATA", saved);
}

} // namespace
} // namespace nimbral
