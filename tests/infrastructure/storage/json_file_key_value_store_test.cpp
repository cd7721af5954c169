#include "infrastructure/storage/json_file_key_value_store.h"

#include "core/json/json.h"
#include "support/qstring_print.h"
#include "support/held_temporary_sibling.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <optional>

namespace nimbral {
namespace {

using testing::HeldTemporarySibling;
using testing::readFileBytes;
using testing::writeFileBytes;

class JsonFileKeyValueStoreTest : public ::testing::Test {
protected:
    QString file() const { return m_dir.path() + "/app/key_value_preferences.json"; }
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
    EXPECT_EQ(readFileBytes(file()), R"({"nimbral.volume":90.0,"nimbral.ui_language_code":"it","nimbral.fraction":0.5})");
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

} // namespace
} // namespace nimbral
