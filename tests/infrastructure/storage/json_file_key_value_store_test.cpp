#include "infrastructure/storage/json_file_key_value_store.h"

#include "core/json/json.h"
#include "support/held_temporary_sibling.h"
#include "support/qstring_print.h"
#include "support/run_task.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <optional>
#include <unistd.h>
#include <vector>

namespace nimbral {
namespace {

using namespace std::chrono_literals;
using testing::HeldTemporarySibling;
using testing::readFileBytes;
using testing::writeFileBytes;

class JsonFileKeyValueStoreTest : public ::testing::Test {
protected:
    QString file() const { return m_dir.path() + "/app/key_value_preferences.json"; }
    // A full disk as the write meets it: its sibling leads to /dev/full, where every write fails with ENOSPC, until
    // freeSpace() takes the link away.
    void fillDisk() {
        QDir().mkpath(m_dir.path() + "/app");
        ASSERT_EQ(::symlink("/dev/full", QFile::encodeName(file() + ".tmp").constData()), 0);
    }
    void freeSpace() { ASSERT_EQ(::unlink(QFile::encodeName(file() + ".tmp").constData()), 0); }
    QTemporaryDir m_dir;
};

TEST_F(JsonFileKeyValueStoreTest, TheFileIsNamedAndPlacedBesideTheVault) {
    EXPECT_EQ(JsonFileKeyValueStore::fileName(), u"key_value_preferences.json");
    EXPECT_TRUE(JsonFileKeyValueStore::defaultFilePath().endsWith(u"/ZozozavEROD/key_value_preferences.json"));
}

TEST_F(JsonFileKeyValueStoreTest, EachTypeRoundTripsThroughTheFileInFirstWriteOrder) {
    {
        JsonFileKeyValueStore store(file());
        store.setString("nimbral.ui_language_code", "de");
        store.setNumber("nimbral.volume", 85);
        store.setStringList("nimbral.favorite_channel_ids", {"a", "b\u00e9", ""});
        store.setString("nimbral.ui_language_code", "ar"); // replaced in place
        store.setNumber("nimbral.fraction", 12.5);
    }
    EXPECT_EQ(readFileBytes(file()), R"({"nimbral.ui_language_code":"ar","nimbral.volume":85.0,)"
                                     R"("nimbral.favorite_channel_ids":["a","b)"
                                     "\xc3\xa9"
                                     R"(",""],"nimbral.fraction":12.5})");
    EXPECT_EQ(QFileInfo(file()).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

    JsonFileKeyValueStore reread(file());
    EXPECT_EQ(reread.getString("nimbral.ui_language_code"), std::optional<QString>("ar"));
    EXPECT_EQ(reread.getNumber("nimbral.volume"), std::optional<double>(85));
    EXPECT_EQ(reread.getNumber("nimbral.fraction"), std::optional<double>(12.5));
    EXPECT_EQ(reread.getStringList("nimbral.favorite_channel_ids"),
              std::optional<QStringList>(QStringList{"a", "b\u00e9", ""}));
    EXPECT_EQ(reread.getString("nimbral.absent"), std::nullopt);
}

TEST_F(JsonFileKeyValueStoreTest, ReadsOfAnotherTypeFail) {
    writeFileBytes(file(), R"({"text":"x","integer":7,"list":["a",1],"object":{},"nothing":null})");
    JsonFileKeyValueStore store(file());
    using Read = std::function<void(JsonFileKeyValueStore &)>;
    const std::pair<const char *, Read> cases[] = {
        {"number as text", [](JsonFileKeyValueStore &s) { s.getString("integer"); }},
        {"text as number", [](JsonFileKeyValueStore &s) { s.getNumber("text"); }},
        {"text as list", [](JsonFileKeyValueStore &s) { s.getStringList("text"); }},
        {"list holding a number", [](JsonFileKeyValueStore &s) { s.getStringList("list"); }},
        {"object as text", [](JsonFileKeyValueStore &s) { s.getString("object"); }},
        {"null as number", [](JsonFileKeyValueStore &s) { s.getNumber("nothing"); }},
    };
    for (const auto &[name, read] : cases) {
        SCOPED_TRACE(name);
        EXPECT_THROW(read(store), KeyValueStoreError);
    }
    EXPECT_EQ(store.getNumber("integer"), std::optional<double>(7)); // integers read as numbers
}

TEST_F(JsonFileKeyValueStoreTest, AMissingOrUnusableFileIsAnEmptyStoreThatTheNextWriteReplaces) {
    const std::pair<const char *, std::optional<QByteArray>> cases[] = {
        {"missing", std::nullopt},
        {"empty", QByteArray()},
        {"not JSON", QByteArray("{\"nimbral.volume\": 5")},
        {"an array", QByteArray("[\"nimbral.volume\"]")},
        {"invalid UTF-8", QByteArray("{\"k\":\"\xff\"}")},
    };
    for (const auto &[name, content] : cases) {
        SCOPED_TRACE(name);
        QFile::remove(file());
        if (content) writeFileBytes(file(), *content);
        JsonFileKeyValueStore store(file());
        EXPECT_EQ(store.getNumber("nimbral.volume"), std::nullopt);
        EXPECT_EQ(store.getString("k"), std::nullopt);
        store.setString("nimbral.ui_language_code", "fr");
        EXPECT_EQ(store.waitForWrites(), std::nullopt);
        EXPECT_EQ(readFileBytes(file()), R"({"nimbral.ui_language_code":"fr"})");
    }
}

TEST_F(JsonFileKeyValueStoreTest, AFailedWriteKeepsTheOldFileAndTheNextWriteSavesEveryValue) {
    writeFileBytes(file(), R"({"nimbral.volume":40.0})");
    JsonFileKeyValueStore store(file());
    ASSERT_EQ(store.getNumber("nimbral.volume"), std::optional<double>(40));
    // A directory where the temporary sibling goes makes the write fail before the rename.
    ASSERT_TRUE(QDir().mkpath(file() + ".tmp"));

    store.setNumber("nimbral.volume", 90);
    store.setString("nimbral.ui_language_code", "it");
    EXPECT_NE(store.waitForWrites(), std::nullopt);
    EXPECT_EQ(readFileBytes(file()), R"({"nimbral.volume":40.0})");
    // The session goes on with what the user chose.
    EXPECT_EQ(store.getNumber("nimbral.volume"), std::optional<double>(90));

    ASSERT_TRUE(QDir(file() + ".tmp").removeRecursively());
    store.setNumber("nimbral.fraction", 0.5);
    EXPECT_EQ(store.waitForWrites(), std::nullopt);
    EXPECT_EQ(readFileBytes(file()),
              R"({"nimbral.volume":90.0,"nimbral.ui_language_code":"it","nimbral.fraction":0.5})");
}

// A write that the disk holds up (a FIFO in the temporary sibling's place: opening it waits for a reader)
// must not hold up the caller, which is the UI thread.
TEST_F(JsonFileKeyValueStoreTest, ASetReturnsWhileTheDiskHoldsTheWrite) {
    JsonFileKeyValueStore store(file());
    store.setNumber("nimbral.volume", 10);
    ASSERT_EQ(store.waitForWrites(), std::nullopt);
    HeldTemporarySibling held(file());
    ASSERT_TRUE(held.made());

    store.setNumber("nimbral.volume", 20);
    store.setString("nimbral.ui_language_code", "fr");
    const bool returnedWhileHeld = !held.released();
    EXPECT_EQ(store.getNumber("nimbral.volume"), std::optional<double>(20));
    held.release();
    store.waitForWrites();

    EXPECT_TRUE(returnedWhileHeld);
    // What the held write left is replaced by the next write.
    store.setNumber("nimbral.volume", 30);
    EXPECT_EQ(store.waitForWrites(), std::nullopt);
    EXPECT_EQ(readFileBytes(file()), R"({"nimbral.volume":30.0,"nimbral.ui_language_code":"fr"})");
}

// The store writes on a thread of its own; what became of each write reaches the UI thread, so the player can tell
// the user that the volume or the language did not reach the disk, and why.
TEST_F(JsonFileKeyValueStoreTest, EachWriteIsReportedOnTheUiThreadAFailureWithItsCause) {
    JsonFileKeyValueStore store(file());
    std::vector<std::optional<QString>> reports;
    bool reportedElsewhere = false;
    store.setWriteReport([&](std::optional<QString> failure) {
        reportedElsewhere |= QThread::currentThread() != QCoreApplication::instance()->thread();
        reports.push_back(std::move(failure));
    });
    const auto nextReport = [&] {
        const std::size_t seen = reports.size();
        EXPECT_TRUE(testing::spinUntil([&] { return reports.size() > seen; }));
        return reports.empty() ? std::optional<QString>("<none>") : reports.back();
    };

    store.setNumber("nimbral.volume", 10);
    EXPECT_EQ(nextReport(), std::nullopt);
    fillDisk();
    store.setNumber("nimbral.volume", 90);
    const std::optional<QString> failure = nextReport();
    ASSERT_TRUE(failure.has_value());
    EXPECT_TRUE(failure->contains(u"No space left on device")) << failure->toStdString();
    EXPECT_EQ(readFileBytes(file()), R"({"nimbral.volume":10.0})");

    freeSpace();
    store.setString("nimbral.ui_language_code", "it");
    EXPECT_EQ(nextReport(), std::nullopt);
    EXPECT_EQ(readFileBytes(file()), R"({"nimbral.volume":90.0,"nimbral.ui_language_code":"it"})");
    EXPECT_FALSE(reportedElsewhere);
}

// At the end of the process the values must be on disk: a write that failed is made once more (the space may be
// back since), and a disk that holds the write is not waited for beyond the limit.
TEST_F(JsonFileKeyValueStoreTest, FinishingTheWritesMakesAFailedOneAgainAndWaitsNoLongerThanItsLimit) {
    {
        SCOPED_TRACE("the space came back after the failure");
        JsonFileKeyValueStore store(file());
        ASSERT_EQ(store.getNumber("nimbral.volume"), std::nullopt); // the first read, which clears leftovers
        fillDisk();
        store.setNumber("nimbral.volume", 55);
        ASSERT_NE(store.waitForWrites(), std::nullopt);
        freeSpace();
        EXPECT_EQ(store.finishWrites(10s), std::nullopt);
        EXPECT_EQ(readFileBytes(file()), R"({"nimbral.volume":55.0})");
    }
    {
        SCOPED_TRACE("the disk is still full");
        JsonFileKeyValueStore store(file());
        ASSERT_EQ(store.getNumber("nimbral.volume"), std::optional<double>(55));
        fillDisk();
        store.setNumber("nimbral.volume", 60);
        const std::optional<QString> failure = store.finishWrites(10s);
        ASSERT_TRUE(failure.has_value());
        EXPECT_TRUE(failure->contains(u"No space left on device")) << failure->toStdString();
        EXPECT_EQ(readFileBytes(file()), R"({"nimbral.volume":55.0})");
        freeSpace();
    }
    {
        SCOPED_TRACE("the disk holds the write");
        JsonFileKeyValueStore store(file());
        ASSERT_EQ(store.getNumber("nimbral.volume"), std::optional<double>(55));
        HeldTemporarySibling held(file());
        ASSERT_TRUE(held.made());
        store.setNumber("nimbral.volume", 65);
        EXPECT_EQ(store.finishWrites(50ms), QStringLiteral("The preferences were still being written after 50 ms"));
        held.release();
    }
}

// A write cut short by the end of the process leaves its sibling; the first read of the next run removes it.
TEST_F(JsonFileKeyValueStoreTest, TheFirstReadRemovesTheSiblingAnEarlierRunLeft) {
    writeFileBytes(file(), R"({"nimbral.volume":40.0})");
    writeFileBytes(file() + ".tmp", R"({"nimbral.volu)");
    JsonFileKeyValueStore store(file());
    EXPECT_TRUE(QFileInfo::exists(file() + ".tmp")) << "nothing is touched before the first use";
    EXPECT_EQ(store.getNumber("nimbral.volume"), std::optional<double>(40));
    EXPECT_FALSE(QFileInfo::exists(file() + ".tmp"));
}

} // namespace
} // namespace nimbral
