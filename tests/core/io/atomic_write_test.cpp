#include "core/io/atomic_write.h"

#include "core/io/file_system_exception.h"

#include <gtest/gtest.h>

#include "support/test_files.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <sys/stat.h>

namespace nimbral::io {
namespace {

mode_t permissionsOf(const QString &path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return 0;
    return info.st_mode & 07777;
}

TEST(AtomicWriteTest, CreatesMissingParentsPrivatelyAndLeavesNoTemporaryFile) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString target = root.path() + "/a/b/file.json";

    writeFileAtomically(target, "first");
    EXPECT_EQ(testing::readFileBytes(target), "first");
    EXPECT_EQ(permissionsOf(root.path() + "/a"), 0700u);
    EXPECT_EQ(permissionsOf(root.path() + "/a/b"), 0700u);
    EXPECT_EQ(permissionsOf(target), 0600u);

    writeFileAtomically(target, "second, longer than the first");
    EXPECT_EQ(testing::readFileBytes(target), "second, longer than the first");
    EXPECT_FALSE(QFileInfo::exists(temporarySiblingPath(target)));
    EXPECT_EQ(temporarySiblingPath(target), target + ".tmp");
}

TEST(AtomicWriteTest, ReplacesAStaleTemporaryFileCompletely) {
    QTemporaryDir root;
    const QString target = root.path() + "/index.json";
    testing::writeFileBytes(temporarySiblingPath(target), QByteArray(4096, 'z'));

    writeFileAtomically(target, "{}");
    EXPECT_EQ(testing::readFileBytes(target), "{}");
    EXPECT_FALSE(QFileInfo::exists(temporarySiblingPath(target)));
}

// CI runs as root, so failures come from paths that cannot work, never from permissions.
TEST(AtomicWriteTest, AFailedWriteReportsThePathAndKeepsTheOldTarget) {
    struct Case {
        const char *name;
        const char *target;
        std::function<void(const QString &root)> arrange;
        const char *failingPath;
    };
    const Case cases[] = {
        {"a directory where the temporary file goes", "/dir/file.json",
         [](const QString &root) {
             writeFileAtomically(root + "/dir/file.json", "old bytes");
             QDir().mkpath(root + "/dir/file.json.tmp/inner");
         },
         "/dir/file.json.tmp"},
        {"a directory where the target goes", "/dir/file.json",
         [](const QString &root) { QDir().mkpath(root + "/dir/file.json/inner"); }, "/dir/file.json"},
        {"a regular file where a parent directory goes", "/dir/blocker/file.json",
         [](const QString &root) {
             QDir().mkpath(root + "/dir");
             testing::writeFileBytes(root + "/dir/blocker", "not a directory");
         },
         "/dir/blocker"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        c.arrange(root.path());
        const QString target = root.path() + c.target;
        const bool hadTarget = QFileInfo(target).isFile();
        const QByteArray before = hadTarget ? testing::readFileBytes(target) : QByteArray();
        try {
            writeFileAtomically(target, "new content");
            ADD_FAILURE() << "the write must fail";
        } catch (const FileSystemException &e) {
            EXPECT_EQ(e.path(), root.path() + c.failingPath);
            EXPECT_TRUE(e.osErrorCode().has_value());
            EXPECT_FALSE(e.message().isEmpty());
        }
        EXPECT_EQ(QFileInfo(target).isFile(), hadTarget);
        if (hadTarget) {
            EXPECT_EQ(testing::readFileBytes(target), before);
        }
    }
}

TEST(AtomicWriteTest, ExceptionTextNamesMessageAndPath) {
    const FileSystemException withPath("Cannot open file: Is a directory", "/v/x.tmp", 21);
    EXPECT_EQ(withPath.toString(), "Cannot open file: Is a directory, path = '/v/x.tmp'");
    EXPECT_STREQ(withPath.what(), "Cannot open file: Is a directory, path = '/v/x.tmp'");

    const FileSystemException withoutPath("Failed to encrypt secret payload: no space left in the data folder /d.");
    EXPECT_EQ(withoutPath.toString(), "Failed to encrypt secret payload: no space left in the data folder /d.");
    EXPECT_TRUE(withoutPath.path().isEmpty());
}

} // namespace
} // namespace nimbral::io
