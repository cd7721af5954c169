/*
 * Exercises sealing and opening of secret payloads with a key kept in a file, against real files
 * in a temporary folder. The first use creates the key, and later calls, other instances and other
 * threads must work with that same key. The tests cover round trips, refusal of altered or foreign
 * data with exact messages, changes to the key file while the process runs, and a race to create
 * it.
 */
#include "infrastructure/storage/data_protector.h"

#include "core/async/worker.h"
#include "core/io/file_system_exception.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <latch>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace nimbral {
namespace {

using nimbral::testing::runTask;

// Each test gets its own key file: keys are read once per process and path.
class DataProtectorTest : public ::testing::Test {
protected:
    // The folder in between is not created by the fixture, so a first protect has to make the
    // folder as well as the key file.
    QString keyPath(const QString &name = "vault.key") const { return m_root.path() + "/ZozozavEROD/" + name; }

    // Deleted together with the fixture, so everything using the key must be finished when the
    // test ends.
    QTemporaryDir m_root;
};

// Since 131 is odd, the low byte runs through all 256 values before it repeats: 7, 138, 13 and so
// on. Shifted or swapped blocks smaller than that period therefore show up in a comparison. The
// loop writes every byte, which is why the buffer may start uninitialized.
QByteArray patterned(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + 7) & 0xff);
    return bytes;
}

// The failure line is reached only when the call returns normally. An exception of another type is
// not caught here and fails the test by itself. The key file is named in the message text, while
// path() stays empty.
void expectFailure(const std::function<void()> &call, const QString &message) {
    try {
        call();
        ADD_FAILURE() << "expected " << message.toStdString();
    } catch (const DataProtectionError &e) {
        EXPECT_EQ(e.message(), message);
        EXPECT_TRUE(e.path().isEmpty());
    }
}

TEST_F(DataProtectorTest, RoundTripsOnTheUiThreadAndOnAWorker) {
    const auto protector = std::make_shared<const DataProtector>(keyPath());
    // No bytes at all, a single NUL that must not be taken for an end of text, and one MiB.
    const QByteArray inputs[] = {QByteArray(), QByteArray(1, '\0'), patterned(1 << 20)};
    for (const QByteArray &input : inputs) {
        SCOPED_TRACE(input.size());
        const QByteArray sealed = protector->protect(input);
        // The nonce and the tag add 40 bytes whatever the input, so an empty payload seals to
        // exactly 40.
        EXPECT_EQ(sealed.size(), input.size() + 40);
        EXPECT_EQ(protector->unprotect(sealed), input);
        EXPECT_EQ(protector->unprotectInPlace(sealed), input);
        EXPECT_EQ(protector->unprotect(sealed), input); // a shared buffer is copied, not written over

        // The lambda holds its own reference to the protector and its own copy of the input, so
        // the worker does not depend on this loop's variables.
        auto sealOnWorker = [protector, input] { return protector->protect(input); };
        const QByteArray sealedOnWorker = runTask(async::onWorker(sealOnWorker));
        auto openOnWorker = [protector, sealedOnWorker] { return protector->unprotect(sealedOnWorker); };
        EXPECT_EQ(runTask(async::onWorker(openOnWorker)), input);
        EXPECT_EQ(protector->unprotect(sealedOnWorker), input);
    }
}

// Sealing the same payload twice must give different bytes, otherwise equal secrets could be
// recognised by comparing what is stored.
TEST_F(DataProtectorTest, SealsHidePlainTextAndNeverRepeat) {
    const DataProtector protector(keyPath());
    const QByteArray secret(R"({"xtreamUsername":"alice","xtreamPassword":"hunter2-hunter2"})");
    const QByteArray first = protector.protect(secret);
    const QByteArray second = protector.protect(secret);
    EXPECT_NE(first, second);
    EXPECT_FALSE(first.contains("hunter2"));
    EXPECT_FALSE(first.contains("alice"));
}

TEST_F(DataProtectorTest, UnprotectRefusesAnythingItDidNotSeal) {
    const DataProtector protector(keyPath());
    const QByteArray sealed = protector.protect("{\"sourceId\":\"src_a\",\"xtreamPassword\":\"p\"}");
    // XOR with 1 always changes the byte, whatever its value, so no case can pass an unaltered
    // copy by chance.
    const auto flipped = [&](qsizetype at) {
        QByteArray changed = sealed;
        changed[at] = static_cast<char>(changed[at] ^ 0x01);
        return changed;
    };
    // Same key file but another label: the label takes part in the sealing, so the right key alone
    // does not open the data.
    const DataProtector otherLabel(keyPath(), "nimbral.vault.protection.v02");
    const DataProtector otherKey(keyPath("other.key"));
    const QString notSealedWith = "Failed to decrypt secret payload: the data is damaged or was sealed with another "
                                  "key than the key file ";

    struct Case {
        const char *name;
        const DataProtector *reader;
        QByteArray bytes;
        QString message;
    };
    // Below 40 bytes the length is reported; from 40 on the refusal names the key file, because
    // damage and a wrong key cannot be told apart. The plain JSON is 60 bytes long and so gets
    // past the length check. The sealed sample is 41 + 40 = 81 bytes, and cutting one off still
    // leaves 80.
    const Case cases[] = {
        {"empty array", &protector, QByteArray(),
         "Failed to decrypt secret payload: the data is 0 bytes long, too short to be sealed."},
        {"plain JSON text", &protector, QByteArray(R"({"sourceId":"src_a","xtreamServerUrl":"http://example.test"})"),
         notSealedWith + keyPath() + "."},
        {"shorter than nonce and tag", &protector, sealed.left(39),
         "Failed to decrypt secret payload: the data is 39 bytes long, too short to be sealed."},
        {"one byte cut off", &protector, sealed.left(sealed.size() - 1), notSealedWith + keyPath() + "."},
        {"a byte of the nonce changed", &protector, flipped(0), notSealedWith + keyPath() + "."},
        {"a byte of the ciphertext changed", &protector, flipped(30), notSealedWith + keyPath() + "."},
        {"a byte of the tag changed", &protector, flipped(sealed.size() - 1), notSealedWith + keyPath() + "."},
        {"another entropy label", &otherLabel, sealed, notSealedWith + keyPath() + "."},
        {"another key file", &otherKey, sealed, notSealedWith + keyPath("other.key") + "."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        expectFailure([&] { c.reader->unprotect(c.bytes); }, c.message);
        expectFailure([&] { c.reader->unprotectInPlace(c.bytes); }, c.message);
    }
}

// Neither operation names another platform's protection: each says what stopped it here.
TEST_F(DataProtectorTest, AnUntrustedKeyFileFailsBothOperationsNamingIt) {
    // Creates a folder at the very path where the key file belongs.
    ASSERT_TRUE(QDir().mkpath(keyPath()));
    const DataProtector protector(keyPath());
    expectFailure([&] { protector.protect("payload"); },
                  "Failed to encrypt secret payload: the key file " + keyPath() + " is a folder.");
    // 64 bytes are more than the 40-byte minimum, so the length cannot be what stops the call.
    expectFailure([&] { protector.unprotect(QByteArray(64, 'x')); },
                  "Failed to decrypt secret payload: the key file " + keyPath() + " is a folder.");
}

// A copy or restore of the data folder can leave the key file open to others or put another key in its place;
// once the user mends it, the running process reads it again, as a restart would.
TEST_F(DataProtectorTest, AKeyFileChangedWhileTheProcessRunsIsReadAgain) {
    const DataProtector protector(keyPath());
    // This first call creates the key file, which the lines below read and keep for putting back
    // later.
    const QByteArray sealed = protector.protect("payload");
    QFile keyFile(keyPath());
    ASSERT_TRUE(keyFile.open(QIODevice::ReadOnly));
    const QByteArray key = keyFile.readAll();
    keyFile.close();
    // A new file renamed into place, as a copy tool writes it.
    const auto putKey = [&](const QByteArray &bytes) {
        QFile next(keyPath() + ".next");
        ASSERT_TRUE(next.open(QIODevice::WriteOnly));
        next.write(bytes);
        next.close();
        // The mode is set before the rename, so the key never stands in place while others can
        // read it; such a file would be refused for its mode and not for its content.
        ASSERT_EQ(::chmod(QFile::encodeName(next.fileName()).constData(), 0600), 0);
        ASSERT_EQ(::rename(QFile::encodeName(next.fileName()).constData(), QFile::encodeName(keyPath()).constData()),
                  0);
    };
    const QString otherKey = "Failed to decrypt secret payload: the data is damaged or was sealed with another key "
                             "than the key file " +
                             keyPath() + ".";
    struct Step {
        const char *name;
        std::function<void()> change;
        std::optional<QString> failure;
    };
    // The order matters, as each step starts from the file the previous one left. The first two
    // change only the mode and not the bytes. The replacement key has the proper 32 bytes, so it
    // is accepted as a key and the failure comes from opening the data.
    const Step steps[] = {
        {"made readable by others", [&] { ::chmod(QFile::encodeName(keyPath()).constData(), 0644); },
         "Failed to decrypt secret payload: the key file " + keyPath() + " is readable by others (mode 0644)."},
        {"made private again", [&] { ::chmod(QFile::encodeName(keyPath()).constData(), 0600); }, std::nullopt},
        {"replaced by another key", [&] { putKey(QByteArray(32, 'o')); }, otherKey},
        {"the right key put back", [&] { putKey(key); }, std::nullopt},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        // An empty failure means that the payload must open again, through the same protector
        // object that refused it one step before.
        if (step.failure) {
            expectFailure([&] { protector.unprotect(sealed); }, *step.failure);
        } else {
            EXPECT_EQ(protector.unprotect(sealed), "payload");
        }
    }
}

TEST_F(DataProtectorTest, ConcurrentFirstUseCreatesOneKey) {
    constexpr int kThreads = 8;
    // Holds every thread until all eight have built their protector, so that their first calls to
    // protect meet while no key file exists yet.
    std::latch start(kThreads);
    // Sized before the threads start. Each thread writes only its own element, so no lock is
    // needed.
    std::vector<QByteArray> sealed(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            const DataProtector protector(keyPath());
            start.arrive_and_wait();
            // An exception leaving a thread function would terminate the whole process, so it is
            // turned into an empty result instead.
            try {
                sealed[i] = protector.protect(QByteArray::number(i));
            } catch (const io::FileSystemException &) {
                sealed[i].clear(); // fails the check below
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();

    QFile key(keyPath());
    ASSERT_TRUE(key.open(QIODevice::ReadOnly));
    EXPECT_EQ(key.readAll().size(), 32);
    const DataProtector reader(keyPath());
    // A new reader has to open all eight payloads with the one key on disk. Had two threads each
    // kept a key of their own, the payloads sealed with the lost one would fail here.
    for (int i = 0; i < kThreads; ++i)
        EXPECT_EQ(reader.unprotect(sealed[i]), QByteArray::number(i));
}

} // namespace
} // namespace nimbral
