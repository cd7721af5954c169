/*
 * Exercises the vault that keeps one companion identity in a sealed file: creating, reloading,
 * migrating, replacing and saving it. The fixture plants file contents with the same protector the
 * vault uses and reads them back without the vault, so the stored state is checked apart from the
 * returned one. A new vault over the same folder plays the part of a later start. A counter on the
 * machine id lookup tells whether an identity was generated, and a gate holds that lookup to test
 * overlapping loads and destruction.
 */
#include "infrastructure/companion/companion_identity_vault.h"

#include "core/async/operation_token.h"
#include "core/io/atomic_write.h"
#include "core/io/file_system_exception.h"
#include "core/json/json.h"
#include "core/logging/safe_logger.h"
#include "core/text/text.h"
#include "infrastructure/companion/companion_crypto.h"
#include "infrastructure/companion/companion_portal_addresses.h"
#include "scoped_environment_variable.h"
#include "support/qstring_print.h"
#include "support/run_task.h"
#include "support/worker_gate.h"

#include <gtest/gtest.h>

#include "support/test_files.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <future>
#include <memory>
#include <vector>

namespace nimbral {
namespace {

using testing::runTask;
using testing::ScopedEnvironmentVariable;
using testing::WorkerGate;

const QString kMachineId = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString kBuiltInDefault = companion_portal::kDefaultPortalBaseUrl.toString();
const QString kWarningPrefix = QStringLiteral("Failed to read companion identity, regenerating: ");

// A well-formed identity that does not come from kMachineId, so a test can tell a loaded identity
// from a regenerated one. Its secret has 72 characters and its hash 64, both above the minimum of
// 32.
CompanionDeviceIdentity storedIdentity(QString portalBaseUrl = u"https://portal.example.test"_qs) {
    return CompanionDeviceIdentity({
        .deviceId = u"ZIV-AAAA-BBBB-CCCC"_qs,
        .hardwareFingerprintHash = QString(64, QLatin1Char('a')),
        .deviceSecret = QStringLiteral("zed_eda_") + QString(64, QLatin1Char('b')),
        .portalBaseUrl = std::move(portalBaseUrl),
    });
}

class CompanionIdentityVaultTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_root.isValid()); }

    // Setup does not create this folder, so the first save of a vault has to.
    QString vaultDirectory() const { return m_root.path() + "/vault"; }
    QString identityFile() const { return vaultDirectory() + "/companion_device_identity.dpapi"; }

    // The vaults made here share the folder, the key and the logger, so a second one can open what
    // the first one sealed. The lookup captures its gate and counter by value and stays valid even
    // when it finishes after its vault is gone.
    std::unique_ptr<CompanionIdentityVault> makeVault(std::optional<QString> directory = std::nullopt) {
        auto calls = m_machineIdCalls;
        // Taken when the vault is made: a test that wants a closed gate must replace
        // m_machineIdGate before calling makeVault().
        std::shared_future<void> gate = m_machineIdGate->waiter();
        return std::make_unique<CompanionIdentityVault>(directory.value_or(vaultDirectory()), m_logger, m_protector,
                                                        [calls, gate] {
                                                            gate.wait();
                                                            // Counted after the wait, so only lookups that got
                                                            // through are included. The counter is atomic
                                                            // because the lookup can run on another thread.
                                                            ++*calls;
                                                            return kMachineId;
                                                        });
    }

    // These three helpers enter at different depths: a whole identity, any plain bytes sealed with
    // the right key, or raw file bytes. A test picks the layer it wants to spoil.
    void plantSealed(const QByteArray &plain) { plantRaw(m_protector->protect(plain)); }
    void plantIdentity(const CompanionDeviceIdentity &identity) { plantSealed(json::dump(identity.toJson())); }
    void plantRaw(const QByteArray &bytes) { io::writeFileAtomically(identityFile(), bytes); }

    // Unseals the file without help from the vault, so a vault that returns one identity and
    // stores another is noticed.
    json::Json fileJson() const {
        const json::ParseResult parsed = json::parse(m_protector->unprotect(testing::readFileBytes(identityFile())));
        EXPECT_TRUE(parsed.ok());
        return parsed.value;
    }

    // Checks tag and level on the way, so a call that expects no messages or one warning also
    // rules out other kinds of entry.
    std::vector<QString> messages() const {
        std::vector<QString> texts;
        for (const SafeLogEntry &entry : m_logger.entries()) {
            EXPECT_EQ(entry.tag(), "CompanionIdentityVault");
            EXPECT_EQ(entry.level(), LogLevel::warning);
            texts.push_back(entry.message());
        }
        return texts;
    }

    // A new identity as this fixture's machine makes it.
    void expectFreshIdentity(const CompanionDeviceIdentity &identity) {
        // The secret is random, so the expected values are worked out from it: the hash from
        // machine id and secret, then the device id from the hash.
        EXPECT_EQ(identity.hardwareFingerprintHash(),
                  CompanionCrypto::fingerprintHash(kMachineId, identity.deviceSecret()));
        EXPECT_EQ(identity.deviceId(), CompanionCrypto::deriveFormattedDeviceId(identity.hardwareFingerprintHash()));
        // 72 is the prefix of 8 characters plus 64 hex digits.
        EXPECT_EQ(identity.deviceSecret().size(), 72);
        EXPECT_EQ(identity.portalBaseUrl(), CompanionIdentityVault::resolveDefaultPortalBaseUrl());
        EXPECT_EQ(fileJson(), identity.toJson());
        // The temporary sibling must be gone once the save is complete.
        EXPECT_FALSE(QFileInfo::exists(identityFile() + ".tmp"));
    }

    QTemporaryDir m_root;
    SafeLogger m_logger{std::nullopt, false};
    // Built from the path of m_root, so it has to be declared after it. The key file lies beside
    // the vault folder and not inside it.
    std::shared_ptr<const DataProtector> m_protector = std::make_shared<DataProtector>(m_root.path() + "/vault.key");
    std::shared_ptr<std::atomic<int>> m_machineIdCalls = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<WorkerGate> m_machineIdGate = std::make_shared<WorkerGate>(true);
    // Starts unset, so that a value in the environment of whoever runs the tests cannot change the
    // default address.
    ScopedEnvironmentVariable m_portalOverride{"NIMBRAL_PORTAL_URL", std::nullopt};
};

TEST_F(CompanionIdentityVaultTest, CreatesSavesAndThenReloadsOneIdentity) {
    const CompanionDeviceIdentity created = runTask(makeVault()->loadOrCreateIdentity());
    expectFreshIdentity(created);
    EXPECT_EQ(created.portalBaseUrl(), kBuiltInDefault);
    // The 12 characters are {"deviceId": and pin two things: this member comes first and the JSON
    // has no spaces.
    EXPECT_EQ(json::dump(fileJson()).left(12), QByteArray("{\"deviceId\":"));

    // A new vault has nothing in memory, so equal values here come from the file. The lookup count
    // staying at 1 confirms that nothing was generated again.
    const CompanionDeviceIdentity reloaded = runTask(makeVault()->loadOrCreateIdentity());
    EXPECT_EQ(reloaded.toJson(), created.toJson());
    EXPECT_EQ(*m_machineIdCalls, 1);
    EXPECT_TRUE(messages().empty());
}

// A save cut short in an earlier run leaves its sibling, beside a stored identity or in place of a first one; the
// next load removes it and still gives the stored identity or a new one.
TEST_F(CompanionIdentityVaultTest, TheLoadRemovesTheSiblingACutSaveLeft) {
    const QString sibling = identityFile() + ".tmp";
    testing::writeFileBytes(sibling, "cut short");
    const CompanionDeviceIdentity created = runTask(makeVault()->loadOrCreateIdentity());
    expectFreshIdentity(created);

    // The second case, now beside a stored identity: the leftover goes and the identity is kept.
    testing::writeFileBytes(sibling, "cut short");
    EXPECT_EQ(runTask(makeVault()->loadOrCreateIdentity()).toJson(), created.toJson());
    EXPECT_FALSE(QFileInfo::exists(sibling));
}

// These files unseal and parse without trouble, and only their content is unusable. That is why no
// warning is expected here, unlike for files that cannot be read.
TEST_F(CompanionIdentityVaultTest, UnusableContentIsReplacedWithoutAWarning) {
    // 8 characters of prefix and 23 more make 31, one below the accepted minimum.
    const QString secret31 = QStringLiteral("zed_eda_") + QString(23, QLatin1Char('b'));
    struct Case {
        const char *name;
        QByteArray plain;
    };
    // The first three rows change a single value in otherwise valid JSON, so that value alone must
    // cause the replacement.
    const Case cases[] = {
        {"31-character secret", json::dump(storedIdentity().toJson())
                                    .replace(text::toUtf8(storedIdentity().deviceSecret()), text::toUtf8(secret31))},
        {"31-character hash", json::dump(storedIdentity().toJson()).replace(QByteArray(64, 'a'), QByteArray(31, 'a'))},
        {"empty device id", json::dump(storedIdentity().toJson()).replace("ZIV-AAAA-BBBB-CCCC", "")},
        {"no members", "{}"},
        {"an array", "[]"},
        {"a number", "5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Overwrites the identity that the previous round generated.
        plantSealed(c.plain);
        const CompanionDeviceIdentity identity = runTask(makeVault()->loadOrCreateIdentity());
        EXPECT_NE(identity.deviceId(), "ZIV-AAAA-BBBB-CCCC");
        expectFreshIdentity(identity);
    }
    EXPECT_TRUE(messages().empty());

    // 32 characters of secret and hash are enough.
    const CompanionDeviceIdentity minimal({.deviceId = u"X"_qs,
                                           .hardwareFingerprintHash = QString(32, QLatin1Char('a')),
                                           .deviceSecret = QString(32, QLatin1Char('b')),
                                           .portalBaseUrl = u"https://portal.example.test"_qs});
    // The other side of the limit: 31 characters were refused above and 32 are accepted. The id
    // "X" also shows that a stored id only has to be non-empty and is not checked for its format.
    plantIdentity(minimal);
    EXPECT_EQ(runTask(makeVault()->loadOrCreateIdentity()).toJson(), minimal.toJson());
}

TEST_F(CompanionIdentityVaultTest, UnreadableFileIsReplacedWithAWarning) {
    DataProtector otherKey(m_root.path() + "/other.key");
    // The full text is pinned where unsealing fails. The later rows fail while decoding or
    // parsing, where only the prefix is compared.
    const QString notSealedHere = kWarningPrefix +
                                  "Failed to decrypt secret payload: the data is damaged or was sealed with another "
                                  "key than the key file " +
                                  m_protector->keyFilePath() + ".";
    struct Case {
        const char *name;
        QByteArray raw;
        QString expectedWarning; // empty: only the prefix is checked
    };
    // The rows fail one stage later each time: unsealing first, then UTF-8 decoding, then JSON
    // parsing.
    const Case cases[] = {
        {"sealed with another key file", otherKey.protect(json::dump(storedIdentity().toJson())), notSealedHere},
        {"plain JSON", json::dump(storedIdentity().toJson()), notSealedHere},
        {"sealed bytes that are not UTF-8", m_protector->protect("{\"deviceId\":\"\xff\"}"), QString()},
        {"sealed text that is not JSON", m_protector->protect("{\"deviceId\":"), QString()},
        {"sealed empty text", m_protector->protect(""), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared in each round, so the single warning expected below belongs to this row.
        m_logger.clear();
        plantRaw(c.raw);
        const CompanionDeviceIdentity identity = runTask(makeVault()->loadOrCreateIdentity());
        expectFreshIdentity(identity);
        const std::vector<QString> warnings = messages();
        // Has to stop the test on another count, because warnings[0] is read next.
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_TRUE(warnings[0].startsWith(kWarningPrefix)) << warnings[0].toStdString();
        if (!c.expectedWarning.isEmpty()) {
            EXPECT_EQ(warnings[0], c.expectedWarning);
        }
    }
}

TEST_F(CompanionIdentityVaultTest, RetiredPortalAddressesAreMigratedAndSaved) {
    struct Case {
        QString stored;
        bool retired;
    };
    const Case cases[] = {
        {QString(), true},
        {u"   "_qs, true},
        {u"  HTTP://LocalHost:3000///  "_qs, true},
        {companion_portal::kTransitionFallbackPortalBaseUrl.toString() + "/", true},
        {u"http://localhost:3001"_qs, false},
        {u"https://portal.example.test"_qs, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        const CompanionDeviceIdentity before = storedIdentity(c.stored);
        plantIdentity(before);
        const QByteArray sealedBefore = testing::readFileBytes(identityFile());

        const CompanionDeviceIdentity loaded = runTask(makeVault()->loadOrCreateIdentity());
        // Only the address may change. Id, hash and secret are carried over, so a migrated device
        // keeps its identity.
        const CompanionDeviceIdentity expected =
            c.retired ? before.copyWith({.portalBaseUrl = kBuiltInDefault}) : before;
        EXPECT_EQ(loaded.toJson(), expected.toJson());
        EXPECT_EQ(fileJson(), expected.toJson());
        // Sealing uses a fresh nonce, so a rewrite always changes the bytes.
        EXPECT_EQ(testing::readFileBytes(identityFile()) != sealedBefore, c.retired);
    }
    // No row looked up the machine id, so none of these identities was regenerated on the way.
    EXPECT_EQ(*m_machineIdCalls, 0);
    EXPECT_TRUE(messages().empty());
}

TEST_F(CompanionIdentityVaultTest, MissingPortalMemberReadsAsTheBuiltInDefault) {
    // Removes the member altogether, while the migration table above covers a member that is
    // present but blank.
    json::Json object = storedIdentity().toJson();
    object.erase("portalBaseUrl");
    plantSealed(json::dump(object));
    EXPECT_EQ(runTask(makeVault()->loadOrCreateIdentity()).portalBaseUrl(), kBuiltInDefault);
}

TEST_F(CompanionIdentityVaultTest, PortalOverrideFromTheEnvironment) {
    struct Case {
        std::optional<QByteArray> value;
        QString expected;
    };
    const Case cases[] = {
        {std::nullopt, kBuiltInDefault},
        {QByteArray(""), kBuiltInDefault},
        {QByteArray(" \t "), kBuiltInDefault},
        {QByteArray("  https://portal.example.test///  "), u"https://portal.example.test"_qs},
        {QByteArray("http://192.168.1.20:3000/"), u"http://192.168.1.20:3000"_qs},
        {QByteArray("not an address"), u"not an address"_qs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value.value_or("<unset>").toStdString());
        m_portalOverride.set(c.value);
        EXPECT_EQ(CompanionIdentityVault::resolveDefaultPortalBaseUrl(), c.expected);
    }

    // No identity was planted, so this load creates one and must take the same cleaned override.
    m_portalOverride.set(QByteArray("  https://portal.example.test//  "));
    EXPECT_EQ(runTask(makeVault()->loadOrCreateIdentity()).portalBaseUrl(), "https://portal.example.test");
}

// A developer pointing the override at the local server must not have the identity rewritten at every start.
TEST_F(CompanionIdentityVaultTest, OverrideEqualToARetiredAddressIsNotRewrittenAgain) {
    // The stored address is a retired one, but it is also the current default, so migrating would
    // write the same address back each time. Unchanged bytes prove that nothing was saved, since
    // sealing the same content again would give other bytes.
    m_portalOverride.set(QByteArray("http://localhost:3000"));
    plantIdentity(storedIdentity(u"http://localhost:3000"_qs));
    const QByteArray sealedBefore = testing::readFileBytes(identityFile());
    EXPECT_EQ(runTask(makeVault()->loadOrCreateIdentity()).portalBaseUrl(), "http://localhost:3000");
    EXPECT_EQ(testing::readFileBytes(identityFile()), sealedBefore);
}

TEST_F(CompanionIdentityVaultTest, ConcurrentLoadsShareOneIdentityAndOneWrite) {
    // A closed gate holds the first load in its lookup, which makes sure that the second one
    // starts while the first is still running.
    m_machineIdGate = std::make_shared<WorkerGate>(false);
    std::unique_ptr<CompanionIdentityVault> vault = makeVault();
    QCoro::Task<CompanionDeviceIdentity> first = vault->loadOrCreateIdentity();
    QCoro::Task<CompanionDeviceIdentity> second = vault->loadOrCreateIdentity();
    m_machineIdGate->open();
    const CompanionDeviceIdentity a = runTask(std::move(first));
    // Both callers must get the same identity. Two separate runs would draw different secrets, and
    // the later save would leave one caller with an identity that is not on disk.
    const CompanionDeviceIdentity b = runTask(std::move(second));
    EXPECT_EQ(a.toJson(), b.toJson());
    EXPECT_EQ(*m_machineIdCalls, 1);
    EXPECT_EQ(fileJson(), a.toJson());

    // Once done, the next call loads again, from the file this time.
    const QByteArray sealed = testing::readFileBytes(identityFile());
    // Same identity, same lookup count and same bytes: this load neither generated nor wrote
    // anything.
    EXPECT_EQ(runTask(vault->loadOrCreateIdentity()).toJson(), a.toJson());
    EXPECT_EQ(*m_machineIdCalls, 1);
    EXPECT_EQ(testing::readFileBytes(identityFile()), sealed);
}

TEST_F(CompanionIdentityVaultTest, AVaultDestroyedWhileLoadingIsNotTouchedAgain) {
    m_machineIdGate = std::make_shared<WorkerGate>(false);
    std::unique_ptr<CompanionIdentityVault> vault = makeVault();
    QCoro::Task<CompanionDeviceIdentity> pending = vault->loadOrCreateIdentity();
    // Destroys the vault while its lookup waits at the gate. The lookup still ends normally,
    // because it owns what it captured.
    vault.reset();
    m_machineIdGate->open();
    // The caller that is still waiting gets a cancellation, not an identity that was never saved.
    EXPECT_THROW(runTask(std::move(pending)), OperationCanceledException);
    EXPECT_FALSE(QFileInfo::exists(identityFile()));
}

TEST_F(CompanionIdentityVaultTest, SaveReplacesTheFileAndFailuresWriteNothing) {
    std::unique_ptr<CompanionIdentityVault> vault = makeVault();
    const CompanionDeviceIdentity created = runTask(vault->loadOrCreateIdentity());
    // The new id no longer matches the one derived from the hash. The reload below accepts it,
    // which shows that loading does not derive the id again.
    const CompanionDeviceIdentity renamed = created.copyWith({.deviceId = u"ZIV-PORT-ALID-0001"_qs});
    runTask(vault->saveIdentity(renamed));
    EXPECT_EQ(fileJson(), renamed.toJson());
    EXPECT_EQ(runTask(makeVault()->loadOrCreateIdentity()).toJson(), renamed.toJson());

    // A protector whose key cannot be created: the save fails with its error and the file stays.
    const QByteArray sealed = testing::readFileBytes(identityFile());
    // A plain file where the key's folder should be makes creating that folder fail, whatever
    // rights the user has.
    QFile blocker(m_root.path() + "/blocker");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    CompanionIdentityVault broken(vaultDirectory(), m_logger,
                                  std::make_shared<DataProtector>(m_root.path() + "/blocker/vault.key"));
    // Caught by hand because message and path are checked too; ADD_FAILURE covers a save that does
    // not throw.
    try {
        runTask(broken.saveIdentity(created));
        ADD_FAILURE() << "the save succeeded";
    } catch (const io::FileSystemException &error) {
        EXPECT_EQ(error.message(), "Failed to encrypt secret payload: the data folder " + m_root.path() +
                                       "/blocker cannot be created: " + m_root.path() + "/blocker is not a folder.");
        // The folder is named in the message alone; the exception carries no separate path.
        EXPECT_TRUE(error.path().isEmpty());
    }
    // The failed save used the same vault folder, so equal bytes show that it stopped before
    // touching the stored file.
    EXPECT_EQ(testing::readFileBytes(identityFile()), sealed);
    EXPECT_FALSE(QFileInfo::exists(identityFile() + ".tmp"));
}

TEST_F(CompanionIdentityVaultTest, ADirectoryThatCannotBeCreatedFailsTheLoad) {
    // The vault folder would have to lie below this plain file, so it cannot be created.
    QFile blocker(m_root.path() + "/not-a-directory");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    std::unique_ptr<CompanionIdentityVault> vault = makeVault(m_root.path() + "/not-a-directory/vault");
    EXPECT_THROW(runTask(vault->loadOrCreateIdentity()), io::FileSystemException);
    // The failed run is not kept: the next call tries again (and fails again).
    EXPECT_THROW(runTask(vault->loadOrCreateIdentity()), io::FileSystemException);
}

TEST_F(CompanionIdentityVaultTest, ANewIdentityThatCannotBeSavedFailsEveryWaiter) {
    // The file's place is taken by a directory, so reading warns and the rename of the new identity fails.
    ASSERT_TRUE(QDir().mkpath(identityFile()));
    // Keeps the first load waiting so that the second one joins it before the failure happens.
    m_machineIdGate = std::make_shared<WorkerGate>(false);
    std::unique_ptr<CompanionIdentityVault> vault = makeVault();
    QCoro::Task<CompanionDeviceIdentity> first = vault->loadOrCreateIdentity();
    QCoro::Task<CompanionDeviceIdentity> second = vault->loadOrCreateIdentity();
    m_machineIdGate->open();
    // One failing run has to throw in both waiting callers; neither may hang or receive an unsaved
    // identity.
    EXPECT_THROW(runTask(std::move(first)), io::FileSystemException);
    EXPECT_THROW(runTask(std::move(second)), io::FileSystemException);
    // One lookup and one warning for two callers: the second shared the first run and did not
    // start its own.
    EXPECT_EQ(*m_machineIdCalls, 1);
    const std::vector<QString> warnings = messages();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(warnings[0].startsWith(kWarningPrefix));
}

} // namespace
} // namespace nimbral
