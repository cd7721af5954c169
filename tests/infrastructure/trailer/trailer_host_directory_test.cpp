/*
 * Checks where the folder for the trailer page is placed and on what terms the page is written
 * into it. The first test fills environments by hand, so the expected paths follow from the fields
 * set there. The others let writeTrailerHostPage work inside a temporary folder and then look at
 * the file system itself: the page's bytes, the folder's mode bits and what a refused write left
 * behind.
 */
#include "infrastructure/trailer/trailer_host_directory.h"

#include "core/io/file_system_exception.h"
#include "support/qstring_print.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace nimbral {
namespace {

TEST(TrailerHostDirectoryTest, LivesInTheAppFolderAndInTheTemporaryFolderOnlyWithoutAnyHome) {
    DataRootEnvironment environment;
    environment.tempPath = QStringLiteral("/tmp");
    environment.home = QStringLiteral("/home/ana");
    EXPECT_EQ(trailerHostDirectory(environment), QStringLiteral("/home/ana/.local/share/ZozozavEROD/trailer_host"));
    // home stays set, so this result shows that localAppData goes before it.
    environment.localAppData = QStringLiteral("/data");
    EXPECT_EQ(trailerHostDirectory(environment), QStringLiteral("/data/ZozozavEROD/trailer_host"));
    DataRootEnvironment homeless;
    homeless.tempPath = QStringLiteral("/tmp");
    EXPECT_EQ(trailerHostDirectory(homeless), QStringLiteral("/tmp/ZozozavEROD_trailer_host"));
}

TEST(TrailerHostDirectoryTest, CreatesAPrivateFolderAndReplacesThePage) {
    QTemporaryDir root;
    // Neither level of this path exists yet, so the first write has to create both.
    const QString folder = root.path() + QStringLiteral("/a/trailer_host");
    writeTrailerHostPage(folder, QStringLiteral("trailer_embed.html"), "old");
    writeTrailerHostPage(folder, QStringLiteral("trailer_embed.html"), "new");
    QFile page(folder + QStringLiteral("/trailer_embed.html"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    EXPECT_EQ(page.readAll(), "new");
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &status), 0);
    // st_mode also carries the file type, so the mask leaves just the nine permission bits.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
}

TEST(TrailerHostDirectoryTest, AnUntrustedFolderIsRefusedAndNothingIsWrittenThroughIt) {
    QTemporaryDir root;
    const QString elsewhere = root.path() + QStringLiteral("/chosen_by_someone_else");
    ASSERT_TRUE(QDir().mkpath(elsewhere));

    const QString linked = root.path() + QStringLiteral("/linked_host");
    ASSERT_TRUE(QFile::link(elsewhere, linked));
    EXPECT_THROW(writeTrailerHostPage(linked, QStringLiteral("trailer_embed.html"), "page"),
                 UntrustedTrailerHostDirectoryError);

    const QString open = root.path() + QStringLiteral("/open_host");
    ASSERT_TRUE(QDir().mkpath(open));
    // Each mode opens the folder to one side alone: 0770 to the group, 0703 to others. A check of
    // just one side would let the other mode pass.
    for (const mode_t mode : {mode_t{0770}, mode_t{0703}}) {
        ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), mode), 0);
        EXPECT_THROW(writeTrailerHostPage(open, QStringLiteral("trailer_embed.html"), "page"),
                     UntrustedTrailerHostDirectoryError);
    }

    // A write that followed the link would have landed in its target, so that folder is looked at
    // too.
    EXPECT_TRUE(QDir(elsewhere).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).isEmpty());
    EXPECT_TRUE(QDir(open).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).isEmpty());
}

} // namespace
} // namespace nimbral
