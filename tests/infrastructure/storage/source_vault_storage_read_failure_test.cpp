/*
 * Checks how a vault storage explains files it cannot open. One test seals a vault under one key,
 * disturbs the key file, a folder or a file, and compares the cause and remedy found with the
 * expected pair. The other takes permissions from folders and expects loads to end with fallback
 * values and one warning each. Both read inside a scope without the permission override, since
 * root would otherwise pass through mode 0, and both set the closed folders back to 0700 once that
 * scope has ended.
 */
#include "infrastructure/storage/source_vault_storage.h"

#include "core/logging/safe_logger.h"
#include "domain/models/playlist_document.h"
#include "support/qstring_print.h"
#include "support/run_task.h"
#include "support/test_files.h"
#include "support/unreadable_files_print.h"
#include "support/without_permission_override.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace nimbral {
namespace {

using nimbral::testing::runTask;

// The assertion is fatal only to this helper: a failed chmod is recorded and the caller goes on,
// so a later mismatch in the same case may just be its consequence.
void chmodPath(const QString &path, mode_t mode) {
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
}

QByteArray fileBytes(const QString &path) {
    return testing::readFileBytes(path);
}

// A vault whose source "src_a" was saved under an earlier key file ("sealed/vault.key"), as a copy or restore of
// the data folder brings it; it is read with the key file at "key/vault.key", which each case prepares.
struct CopiedVault {
    // Leaves one sealed file in each of the four folders and an index beside them. The sealing
    // storage and its protector end with the constructor; what stays is the key file on disk, from
    // which copyKey() takes its bytes.
    CopiedVault() {
        SourceVaultStorage sealing(logger, vault(), std::make_shared<const DataProtector>(sealingKey()));
        runTask(
            sealing.saveSecret(SavedSourceSecret(SavedSourceSecret::Fields{.sourceId = "src_a",
                                                                           .xtreamServerUrl = "http://provider.test",
                                                                           .xtreamUsername = "u",
                                                                           .xtreamPassword = "p"})));
        runTask(sealing.saveUserActivity(SourceUserActivity::empty("src_a")));
        runTask(sealing.saveEpgCache(SourceEpgCacheSnapshot::empty("src_a")));
        runTask(
            sealing.saveLibraryCache(std::make_shared<const PlaylistDocument>(PlaylistDocument::Fields{}), "src_a"));
        // The index gives the cases without a source id a file to look at.
        runTask(sealing.saveIndex({}, std::nullopt));
    }

    QString vault() const { return root.path() + "/vault"; }
    QString sealingKey() const { return root.path() + "/sealed/vault.key"; }
    QString readingKey() const { return root.path() + "/key/vault.key"; }
    QString fileOf(const char *folder) const { return vault() + "/" + folder + "/src_a.dpapi"; }
    // The earlier key's bytes at the reading key's path, with `mode`.
    void copyKey(mode_t mode, const QByteArray &extra = {}) const {
        // With no extra bytes this is the exact sealing key, so the vault opens. An extra newline
        // makes 32 + 1 = 33 bytes, which the wrong-size case expects to see in the message.
        testing::writeFileBytes(readingKey(), fileBytes(sealingKey()) + extra);
        // The mode is set after the write, so it is the one the case asked for whatever the write
        // left.
        chmodPath(readingKey(), mode);
    }
    std::optional<UnreadableFiles> findMendableReadFailure(std::optional<QString> sourceId) {
        // A new storage and protector are built for each call, after the case has arranged the
        // files, so nothing learned from an earlier state of the key file can colour the answer.
        SourceVaultStorage reading(logger, vault(), std::make_shared<const DataProtector>(readingKey()));
        return runTask(reading.findMendableReadFailure(std::move(sourceId)));
    }

    // Declared first because the paths used in the constructor body derive from it; its destructor
    // removes the whole tree, which needs folders that can be searched.
    QTemporaryDir root;
    SafeLogger logger{std::nullopt, false};
};

TEST(SourceVaultReadFailureTest, NamesTheCauseOfUnreadableFilesWhenTheUserCanMendIt) {
    struct Case {
        const char *name;
        std::function<void(CopiedVault &)> arrange;
        // Without an id the question is about the index instead of the files of one source.
        std::optional<QString> sourceId;
        // The expected cause and remedy, given the vault; none when there is nothing the user should mend.
        std::function<std::optional<UnreadableFiles>(const CopiedVault &)> cause;
        // Set where the arrangement itself needs root, as giving a file to another user does.
        bool asRootOnly = false;
    };
    using Remedy = UnreadableFiles::Remedy;
    const auto none = [](const CopiedVault &) { return std::optional<UnreadableFiles>(); };
    // The key file's fault, named and mended at its path.
    const auto keyFile = [](const CopiedVault &v, const char *fault, Remedy remedy) {
        return std::optional(UnreadableFiles{"the key file " + v.readingKey() + fault, remedy, v.readingKey()});
    };
    // The path appears twice on purpose: in the sentence shown and as the place where access has
    // to be granted.
    const auto refused = [](const char *what, const QString &path) {
        return std::optional(
            UnreadableFiles{what + path + " cannot be read (permission denied)", Remedy::grantAccess, path});
    };
    // The last field tells the two situations apart: true when the key file was missing and has
    // been written anew, false when a different key was put there.
    const auto sealedByAnother = [](const CopiedVault &v, bool keyFileNew) {
        return std::optional(
            UnreadableFiles{"the saved files were sealed with another key than the key file " + v.readingKey(),
                            Remedy::sealedByAnotherKey, v.readingKey(), keyFileNew});
    };
    // Expected values are functions of the vault because the messages hold paths that exist only
    // once the case has its own temporary folder.
    const Case cases[] = {
        {"a key file readable by others, as a copy leaves it", [](CopiedVault &v) { v.copyKey(0644); }, "src_a",
         [&](const CopiedVault &v) {
             return keyFile(v, " is readable by others (mode 0644)", Remedy::restrictKeyFile);
         }},
        {"a key file of another user",
         [](CopiedVault &v) {
             v.copyKey(0600);
             // The bytes and mode are right, so ownership is the sole fault, and it must be named
             // as such rather than as a refused read.
             ASSERT_EQ(::chown(QFile::encodeName(v.readingKey()).constData(), 4242, 4242), 0);
         },
         "src_a",
         [&](const CopiedVault &v) {
             return keyFile(v, " belongs to another user (uid 4242)", Remedy::takeBackKeyFile);
         },
         true},
        {"a link in the key file's place",
         [](CopiedVault &v) {
             // The target is a correct key with mode 0600, which leaves the link itself as the one
             // thing to report.
             testing::writeFileBytes(v.readingKey() + ".real", fileBytes(v.sealingKey()));
             chmodPath(v.readingKey() + ".real", 0600);
             ASSERT_EQ(::symlink(QFile::encodeName(v.readingKey() + ".real").constData(),
                                 QFile::encodeName(v.readingKey()).constData()),
                       0);
         },
         "src_a", [&](const CopiedVault &v) { return keyFile(v, " is a symbolic link", Remedy::putBackKeyFile); }},
        {"a key file of the wrong size", [](CopiedVault &v) { v.copyKey(0600, "\n"); }, "src_a",
         [&](const CopiedVault &v) { return keyFile(v, " is 33 bytes long instead of 32", Remedy::putBackKeyFile); }},
        {"files sealed with another key, the key file missing and written anew", [](CopiedVault &) {}, "src_a",
         [&](const CopiedVault &v) { return sealedByAnother(v, true); }},
        {"files sealed with another key than the key file put there",
         [](CopiedVault &v) {
             // Right length and right mode but other bytes: the key file passes its own checks,
             // and the mismatch shows only when the saved files do not open.
             testing::writeFileBytes(v.readingKey(), QByteArray(32, 'k'));
             chmodPath(v.readingKey(), 0600);
         },
         "src_a", [&](const CopiedVault &v) { return sealedByAnother(v, false); }},
        {"a folder this user may not search",
         [](CopiedVault &v) {
             v.copyKey(0600);
             // The three other folders stay readable under the right key; one closed folder is
             // still enough for a report, and it names the folder, not the file inside.
             chmodPath(v.vault() + "/caches", 0);
         },
         "src_a", [&](const CopiedVault &v) { return refused("the data folder ", v.vault() + "/caches"); }},
        {"a file this user may not read",
         [](CopiedVault &v) {
             v.copyKey(0600);
             // Here the folder can be searched, so the refusal is pinned on the file.
             chmodPath(v.fileOf("epg"), 0);
         },
         "src_a", [&](const CopiedVault &v) { return refused("the saved file ", v.fileOf("epg")); }},
        {"an index behind a folder this user may not search", [](CopiedVault &v) { chmodPath(v.vault(), 0); },
         std::nullopt, [&](const CopiedVault &v) { return refused("the data folder ", v.vault()); }},
        {"the right key", [](CopiedVault &v) { v.copyKey(0600); }, "src_a", none},
        {"a readable index", [](CopiedVault &) {}, std::nullopt, none},
        {"one damaged file beside one that opens",
         [](CopiedVault &v) {
             v.copyKey(0600);
             // The secret, activity and guide files still open with this key, which clears the key
             // of suspicion; the damage is nothing the user can mend, hence no cause.
             testing::writeFileBytes(v.fileOf("caches"), QByteArray(64, 'x'));
         },
         "src_a", none},
        {"a single file that does not open, with nothing to compare it with",
         [](CopiedVault &v) {
             // Only the library cache is left, and no key was copied. One unopened file may be
             // damaged or sealed with another key, so no cause is claimed; with four such files
             // the case above does claim one.
             for (const char *folder : {"secrets", "activity", "epg"})
                 QFile::remove(v.fileOf(folder));
         },
         "src_a", none},
        {"nothing saved for the source", [](CopiedVault &v) { v.copyKey(0644); }, "src_b", none},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // In a run by an ordinary user the case is passed over without a failure.
        if (c.asRootOnly && ::geteuid() != 0) continue; // only root may give a file away
        // Each case starts from its own vault, so a changed mode or a removed file cannot leak
        // into the next.
        CopiedVault copied;
        c.arrange(copied);
        // Declared outside the inner scope, so the comparison runs after the override is back.
        std::optional<UnreadableFiles> found;
        {
            // Without this guard a root run would read through mode 0 and find nothing to report;
            // the check of active() stops the test instead of letting it judge such a run.
            const testing::WithoutPermissionOverride asAnyUser;
            ASSERT_TRUE(asAnyUser.active());
            found = copied.findMendableReadFailure(c.sourceId);
        }
        EXPECT_EQ(found, c.cause(copied));
        // The parent comes first: while the vault folder has mode 0, an ordinary user cannot reach
        // the caches folder to change it.
        chmodPath(copied.vault(), 0700);
        chmodPath(copied.vault() + "/caches", 0700);
    }
}

// A folder that may not be searched hides whether a file is there; a load then fails with its warning instead of
// passing for a source that never saved anything.
TEST(SourceVaultReadFailureTest, AFileBehindAFolderThisUserMayNotSearchFailsItsLoadWithAWarning) {
    CopiedVault copied;
    // The key is right and private, so permissions are the only thing that can make these loads
    // fail.
    copied.copyKey(0600);
    SourceVaultStorage reading(copied.logger, copied.vault(),
                               std::make_shared<const DataProtector>(copied.readingKey()));
    chmodPath(copied.vault() + "/secrets", 0);
    chmodPath(copied.vault() + "/activity", 0);
    std::optional<SavedSourceSecret> secret;
    // Starts with another id, so finding "src_a" afterwards proves that the load supplied the
    // value.
    SourceUserActivity activity = SourceUserActivity::empty("src_x");
    PersistedVaultIndex index;
    {
        const testing::WithoutPermissionOverride asAnyUser;
        ASSERT_TRUE(asAnyUser.active());
        secret = runTask(reading.loadSecret("src_a"));
        activity = runTask(reading.loadUserActivity("src_a"));
        // The vault folder is closed last. Closed earlier, it would hide the two folders below it,
        // and the first two loads would no longer fail at their own folder.
        chmodPath(copied.vault(), 0);
        index = runTask(reading.loadIndex());
    }
    // Again from the top down, since the subfolders are out of reach until the vault folder can be
    // searched.
    chmodPath(copied.vault(), 0700);
    chmodPath(copied.vault() + "/secrets", 0700);
    chmodPath(copied.vault() + "/activity", 0700);

    // None of the three loads throws: they give no secret, the empty activity under the requested
    // id, and an index without sources.
    EXPECT_FALSE(secret.has_value());
    EXPECT_EQ(activity.sourceId(), "src_a");
    EXPECT_TRUE(index.sources.empty());
    QStringList warnings;
    for (const SafeLogEntry &entry : copied.logger.entries())
        if (entry.tag() == SourceVaultStorage::kLogTag) warnings.append(entry.message());
    // Fatal, because the lines below index the list up to 2.
    ASSERT_EQ(warnings.size(), 3) << warnings.join('\n').toStdString();
    // The warnings stand in the order of the loads: secret, activity, index.
    EXPECT_TRUE(warnings[0].startsWith("Could not decrypt secret for src_a: ")) << warnings[0].toStdString();
    EXPECT_TRUE(warnings[1].startsWith("Could not load user activity for src_a: ")) << warnings[1].toStdString();
    EXPECT_TRUE(warnings[2].startsWith("Failed to read sources index: ")) << warnings[2].toStdString();
    for (const QString &warning : warnings)
        EXPECT_TRUE(warning.contains("Permission denied")) << warning.toStdString();
}

} // namespace
} // namespace nimbral
