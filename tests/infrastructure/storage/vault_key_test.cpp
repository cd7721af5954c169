/*
 * Exercises VaultKey::loadOrCreate against real files in temporary folders: making a key, reading
 * it back, refusing a bad file and racing threads. The cases share one pattern: plant a state on
 * disk, call loadOrCreate, then compare both its result and what the disk holds afterwards.
 * Refusals arrive as VaultKeyError, whose reason is matched as a whole string, so a changed
 * wording fails here. Permission bits, owners and file kinds are part of the expected behaviour,
 * hence the direct POSIX calls beside Qt.
 */
#include "infrastructure/storage/vault_key.h"

#include "support/without_permission_override.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <latch>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace nimbral {
namespace {

// Used by the racing threads, where a short file may just be one that another thread is still
// filling.
const VaultKeyShortFileRetry kQuickRetry{200, std::chrono::milliseconds(1), {}};

// Makes a deep copy, so the bytes outlive the temporary key that callers pass in.
QByteArray bytesOf(const VaultKey &key) {
    return QByteArray(reinterpret_cast<const char *>(key.data()), VaultKey::kSize);
}

// Only regular files are read: opening the planted pipe would block.
QByteArray readFile(const QString &path) {
    // isFile follows symbolic links, so a link to a regular file yields its target's bytes. A
    // folder, a pipe, a dangling link and a missing file all yield the same placeholder.
    if (!QFileInfo(path).isFile()) return QByteArray("<not a regular file>");
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed ASSERT leaves only this helper, not the test that called it.
void writeFile(const QString &path, const QByteArray &bytes, mode_t mode) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    // The mode is set explicitly because the one a new file gets depends on the umask.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

TEST(VaultKeyTest, CreatesAPrivateKeyFileOnceAndReadsItBack) {
    QTemporaryDir root;
    const QString path = root.path() + "/ZozozavEROD/vault.key";

    // Neither the folder nor the file exists yet, so this one call has to make both.
    const QByteArray created = bytesOf(VaultKey::loadOrCreate(path));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    // The mask drops the file type but keeps the setuid, setgid and sticky bits, so those must be
    // clear too.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(info.st_size, 32);
    ASSERT_EQ(::stat(QFile::encodeName(root.path() + "/ZozozavEROD").constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);

    EXPECT_EQ(readFile(path), created);
    EXPECT_NE(created, QByteArray(32, '\0'));
    EXPECT_EQ(bytesOf(VaultKey::loadOrCreate(path)), created);
}

// Each refusal names the key file and what is wrong with it, so the user can mend it.
TEST(VaultKeyTest, RefusesAFileItCannotTrustAndNeverReplacesIt) {
    const QByteArray key(32, 'k');
    struct Case {
        const char *name;
        std::function<void(const QString &path, const QString &root)> arrange;
        const char *reason; // after "the key file <path>"
    };
    // Each case breaks one rule and keeps the others, so the reason can only come from that rule.
    // Group access is reported as access by others: 0640 gets the same words as 0644.
    const Case cases[] = {
        {"readable by others, as a restore leaves it",
         [&](const QString &path, const QString &) { writeFile(path, key, 0644); },
         " is readable by others (mode 0644)"},
        {"readable by group", [&](const QString &path, const QString &) { writeFile(path, key, 0640); },
         " is readable by others (mode 0640)"},
        {"writable by others", [&](const QString &path, const QString &) { writeFile(path, key, 0602); },
         " is writable by others (mode 0602)"},
        {"one byte too long", [&](const QString &path, const QString &) { writeFile(path, key + "x", 0600); },
         " is 33 bytes long instead of 32"},
        {"one byte short", [&](const QString &path, const QString &) { writeFile(path, key.left(31), 0600); },
         " is 31 bytes long instead of 32"},
        {"empty", [&](const QString &path, const QString &) { writeFile(path, QByteArray(), 0600); },
         " is 0 bytes long instead of 32"},
        {"a symbolic link to a good key file",
         [&](const QString &path, const QString &root) {
             // The target has the right length and mode, which leaves the link itself as the only
             // ground for refusal.
             writeFile(root + "/real.key", key, 0600);
             ASSERT_EQ(
                 ::symlink(QFile::encodeName(root + "/real.key").constData(), QFile::encodeName(path).constData()), 0);
         },
         " is a symbolic link"},
        {"a dangling symbolic link",
         [&](const QString &path, const QString &root) {
             ASSERT_EQ(::symlink(QFile::encodeName(root + "/nowhere").constData(), QFile::encodeName(path).constData()),
                       0);
         },
         " is a symbolic link"},
        {"a directory", [&](const QString &path, const QString &) { ASSERT_TRUE(QDir().mkpath(path)); },
         " is a folder"},
        {"a named pipe",
         [&](const QString &path, const QString &) {
             ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
         },
         " is not a regular file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        const QString path = root.path() + "/vault.key";
        c.arrange(path, root.path());
        const QByteArray before = readFile(path);

        try {
            // The zero pause keeps the 31-byte and empty cases from slowing the test down.
            VaultKey::loadOrCreate(path, VaultKeyShortFileRetry{2, std::chrono::milliseconds(0), {}});
            ADD_FAILURE() << "the key file was accepted";
        } catch (const VaultKeyError &refused) {
            EXPECT_EQ(refused.reason(), "the key file " + path + c.reason);
        }
        // For the link to a good key this reads through the link, so it also shows that the target
        // kept its bytes.
        EXPECT_EQ(readFile(path), before);
        // Creating a file through the dangling link would have made its target appear here.
        EXPECT_FALSE(QFile::exists(root.path() + "/nowhere"));
    }
}

// A key that cannot be made names the data folder and why; the modes are obeyed on this thread even as root.
TEST(VaultKeyTest, ADataFolderThatCannotTakeTheKeyIsNamed) {
    QTemporaryDir root;
    const QString readOnly = root.path() + "/read-only";
    ASSERT_TRUE(QDir().mkpath(readOnly));
    ASSERT_EQ(::chmod(QFile::encodeName(readOnly).constData(), 0555), 0);
    // A regular file standing where the second case's path needs a folder.
    writeFile(root.path() + "/blocker", QByteArray("a file"), 0600);
    struct Case {
        QString path;
        QString reason;
    };
    const Case cases[] = {
        {readOnly + "/vault.key", "the data folder " + readOnly + " is read-only (permission denied)"},
        {root.path() + "/blocker/ZozozavEROD/vault.key", "the data folder " + root.path() +
                                                             "/blocker/ZozozavEROD cannot be created: " + root.path() +
                                                             "/blocker is not a folder"},
    };
    const testing::WithoutPermissionOverride asAnyUser;
    // Root would otherwise write into the 0555 folder, and the first case would get a key.
    ASSERT_TRUE(asAnyUser.active());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        try {
            VaultKey::loadOrCreate(c.path);
            ADD_FAILURE() << "a key was made";
        } catch (const VaultKeyError &refused) {
            EXPECT_EQ(refused.reason(), c.reason);
        }
        EXPECT_FALSE(QFileInfo::exists(c.path));
    }
    ::chmod(QFile::encodeName(readOnly).constData(), 0700);
}

// The right key with another owner, as a run as root leaves it: named for its owner, and taken back, whether this
// user may read it or not.
TEST(VaultKeyTest, AKeyFileOfAnotherOwnerIsToBeTakenBack) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    for (const bool readable : {true, false}) {
        SCOPED_TRACE(readable ? "readable by this user" : "closed to this user");
        QTemporaryDir root;
        const QString path = root.path() + "/vault.key";
        writeFile(path, QByteArray(32, 'k'), 0600);
        // chown takes bare numbers, so no account with this id has to exist.
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 4242, 4242), 0);
        try {
            // Declared inside the try so that a throw destroys it before the handler runs; the
            // checks below then have normal permissions again.
            std::optional<testing::WithoutPermissionOverride> asAnyUser;
            if (!readable) asAnyUser.emplace();
            VaultKey::loadOrCreate(path);
            ADD_FAILURE() << "the key file was accepted";
        } catch (const VaultKeyError &refused) {
            EXPECT_EQ(refused.reason(), "the key file " + path + " belongs to another user (uid 4242)");
            EXPECT_EQ(refused.remedy(), UnreadableFiles::Remedy::takeBackKeyFile);
            EXPECT_EQ(refused.path(), path);
        }
    }
}

// If two threads each kept a key of their own making, at least one would differ from the file,
// which holds a single key.
TEST(VaultKeyTest, ThreadsRacingOnFirstUseAllGetTheOneKeyWritten) {
    constexpr int kThreads = 8;
    // Several fresh paths make it likely that some reader meets the file before its creator has filled it.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        QTemporaryDir root;
        const QString path = root.path() + "/ZozozavEROD/vault.key";
        // Holds every thread until all eight have arrived. A latch cannot be reset, so each round
        // makes its own.
        std::latch start(kThreads);
        // Sized up front, with one slot per thread: no two threads write the same element, so no
        // lock is needed.
        std::vector<std::optional<QByteArray>> keys(kThreads);
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i) {
            // The index is captured by value because the loop goes on changing it; the rest may be
            // references, as the threads are joined before the round ends.
            threads.emplace_back([&, i] {
                start.arrive_and_wait();
                // An exception leaving a thread's function would end the whole program, so a
                // refusal becomes an empty slot that is reported after the join.
                try {
                    keys[i] = bytesOf(VaultKey::loadOrCreate(path, kQuickRetry));
                } catch (const VaultKeyError &) {
                    keys[i] = std::nullopt;
                }
            });
        }
        for (std::thread &thread : threads)
            thread.join();

        const QByteArray onDisk = readFile(path);
        ASSERT_EQ(onDisk.size(), 32);
        for (int i = 0; i < kThreads; ++i) {
            // Must stop the test here, since the next line dereferences the optional.
            ASSERT_TRUE(keys[i].has_value()) << "thread " << i;
            EXPECT_EQ(*keys[i], onDisk) << "thread " << i;
        }
    }
}

} // namespace
} // namespace nimbral
