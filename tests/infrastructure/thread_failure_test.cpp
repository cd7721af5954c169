#include "core/logging/safe_logger.h"
#include "infrastructure/playlist/m3u_parser.h"
#include "infrastructure/storage/data_protector.h"
#include "infrastructure/storage/source_vault_storage.h"
#include "infrastructure/xtream/xtream_library_builder.h"

#include "support/job_thread_fault.h"
#include "support/run_task.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <sched.h>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <system_error>
#include <zlib.h>

// A sanitizer's shadow memory takes terabytes of address space, so such a build cannot run with it capped.
#if defined(__SANITIZE_ADDRESS__)
#define NIMBRAL_ADDRESS_SPACE_CAN_BE_CAPPED 0
#else
#define NIMBRAL_ADDRESS_SPACE_CAN_BE_CAPPED 1
#endif

namespace nimbral {
namespace {

using testing::JobThreadFault;
using testing::runTask;

// What the child process is told by its parent.
const char *const kChildVault = "NIMBRAL_CACHE_CHILD_VAULT";
const char *const kChildKey = "NIMBRAL_CACHE_CHILD_KEY";
const char *const kChildFault = "NIMBRAL_CACHE_CHILD_FAULT";
const char *const kChildCase = "LibraryCacheThreadFailureChild.DISABLED_LoadsTheCacheItsParentNames";

SavedSourceRecord sourceRecord(const QString &id) {
    SavedSourceRecord::Fields fields;
    fields.sourceId = id;
    fields.playlistName = "Provider";
    fields.sanitizedOriginSummary = "Origin";
    fields.createdAt = Instant::fromMillis(1'760'000'000'000, true).toLocal();
    return SavedSourceRecord(std::move(fields));
}

// The gzip stream of a cache whose channel list holds `objects` empty objects, each of which the reader makes
// into a channel of a few hundred bytes: a small file that fills any memory.
QByteArray cacheOfEmptyChannels(qint64 objects) {
    constexpr qint64 kObjectsPerBlock = 256 * 1024;
    QByteArray block;
    for (qint64 i = 0; i < kObjectsPerBlock; ++i)
        block += "{},";
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    QByteArray out;
    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    const auto feed = [&](const QByteArray &text, int flush) {
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(text.data()));
        stream.avail_in = static_cast<uInt>(text.size());
        do {
            stream.next_out = reinterpret_cast<Bytef *>(buffer.data());
            stream.avail_out = static_cast<uInt>(buffer.size());
            deflate(&stream, flush);
            out.append(buffer.constData(), buffer.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    };
    feed(R"({"version":1,"sourceType":"remoteUrl","channels":[)", Z_NO_FLUSH);
    for (qint64 written = 0; written + kObjectsPerBlock < objects; written += kObjectsPerBlock)
        feed(block, Z_NO_FLUSH);
    feed(R"({}],"movies":[],"series":[]})", Z_FINISH);
    deflateEnd(&stream);
    return out;
}

int coresOfThisProcess() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    return sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 1;
}

struct ChildOutcome {
    bool endedNormally = false;
    int exitCode = -1;
    QString output;
};

// Runs this program's child case, which loads the cache of `vault` under `fault`, in a process of its own.
ChildOutcome runChild(const QString &vault, const QString &keyFile, const QString &fault) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kChildVault, vault);
    environment.insert(kChildKey, keyFile);
    environment.insert(kChildFault, fault);
    // The child's one case must not be sharded away, and it needs no display.
    for (const char *name : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(name);
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QString("--gtest_filter=") + kChildCase, "--gtest_also_run_disabled_tests", "--gtest_brief=1"});
    ChildOutcome outcome;
    // Only so that a child that never ends (a thread waited for in vain) fails the case instead of the run.
    if (!child.waitForFinished(4 * 60 * 1000)) {
        child.kill();
        child.waitForFinished();
        outcome.output = "<did not end> " + QString::fromUtf8(child.readAll());
        return outcome;
    }
    outcome.endedNormally = child.exitStatus() == QProcess::NormalExit;
    outcome.exitCode = child.exitCode();
    outcome.output = QString::fromUtf8(child.readAll());
    return outcome;
}

void capAddressSpaceAboveCurrentUse(rlim_t headroom) {
    QFile status("/proc/self/status");
    ASSERT_TRUE(status.open(QIODevice::ReadOnly));
    rlim_t used = 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmSize:")) used = line.mid(7).trimmed().split(' ').first().toULongLong() * 1024;
    ASSERT_GT(used, 0u);
    const rlimit cap{used + headroom, used + headroom};
    ASSERT_EQ(setrlimit(RLIMIT_AS, &cap), 0);
}

// What the capped child may allocate beyond what it uses before the load: a few hundred MiB of real memory.
constexpr rlim_t kCappedHeadroom = rlim_t{384} << 20;

// The child: loads the cache and prints what it got; run only by the cases below.
TEST(LibraryCacheThreadFailureChild, DISABLED_LoadsTheCacheItsParentNames) {
    const QString fault = qEnvironmentVariable(kChildFault);
    const auto refuseThread = [] { throw std::system_error(EAGAIN, std::generic_category(), "thread"); };
    std::optional<JobThreadFault> jobThreadFault;
    if (fault == "a thread fails")
        jobThreadFault.emplace(JobThreadFault::Where::onNewThread, [] { throw std::bad_alloc(); });
    if (fault == "no thread can start") jobThreadFault.emplace(JobThreadFault::Where::asStarted, refuseThread);
    // Not the first: the load goes on with a thread already started.
    if (fault == "a later thread cannot start")
        jobThreadFault.emplace(JobThreadFault::Where::asStarted, refuseThread, 1);
    SafeLogger logger{std::nullopt, false};
    SourceVaultStorage storage(logger, qEnvironmentVariable(kChildVault),
                               std::make_shared<const DataProtector>(qEnvironmentVariable(kChildKey)));
    if (fault == "the address space is capped") capAddressSpaceAboveCurrentUse(kCappedHeadroom);
    const PlaylistDocumentPtr document = runTask(storage.loadLibraryCache(sourceRecord("src_a"), std::nullopt));
    if (document)
        std::printf("document: %zu channels\n", document->channels().size());
    else
        std::printf("document: null\n");
    if (jobThreadFault) std::printf("thread faults: %d\n", jobThreadFault->failures());
    for (const SafeLogEntry &entry : logger.entries())
        std::printf("warning: %s\n", qPrintable(entry.message()));
    std::fflush(stdout);
}

// An M3U playlist of `entries` live channels.
QString m3uOfChannels(int entries) {
    QString text = "#EXTM3U\n";
    for (int i = 0; i < entries; ++i)
        text += QString("#EXTINF:-1 group-title=\"G%1\",Channel %2\nhttp://tv.example/%2.ts\n").arg(i % 7).arg(i);
    return text;
}

class LibraryCacheThreadFailureTest : public ::testing::Test {
protected:
    QString vault() const { return m_root.path() + "/vault"; }
    QString keyFile() const { return m_root.path() + "/key/vault.key"; }

    // The cache the vault writes for a playlist of `channels` channels.
    void plantCacheOfChannels(int channels) {
        SafeLogger logger{std::nullopt, false};
        SourceVaultStorage storage(logger, vault(), m_protector);
        runTask(storage.saveLibraryCache(
            M3uParser().parseSync(m3uOfChannels(channels), "Playlist", PlaylistSourceType::remoteUrl, "Playlist"),
            "src_a"));
    }

    // A cache that inflates to `objects` empty channels, protected as the vault keeps it.
    void plantHostileCache(qint64 objects) {
        testing::writeFileBytes(vault() + "/caches/src_a.dpapi", m_protector->protect(cacheOfEmptyChannels(objects)));
    }

    QTemporaryDir m_root;
    std::shared_ptr<const DataProtector> m_protector = std::make_shared<const DataProtector>(keyFile());
};

TEST_F(LibraryCacheThreadFailureTest, AReaderThreadThatFailsMakesTheLoadNullWithItsWarning) {
    plantHostileCache(400'000);
    const ChildOutcome child = runChild(vault(), keyFile(), "a thread fails");
    EXPECT_TRUE(child.endedNormally) << qPrintable(child.output);
    EXPECT_EQ(child.exitCode, 0) << qPrintable(child.output);
    EXPECT_TRUE(child.output.contains("document: null\n")) << qPrintable(child.output);
    EXPECT_TRUE(child.output.contains("\nwarning: Could not load library cache for src_a: std::bad_alloc\n"))
        << qPrintable(child.output);
}

// A reader thread the system will not start (a momentary thread limit) is no failure of the cache: the threads
// that started, or the caller alone, read all of it, the sliced inflate included.
void expectTheWholeCacheDespite(const ChildOutcome &child) {
    EXPECT_TRUE(child.endedNormally) << qPrintable(child.output);
    EXPECT_EQ(child.exitCode, 0) << qPrintable(child.output);
    EXPECT_TRUE(child.output.startsWith("document: 20000 channels\n")) << qPrintable(child.output);
    EXPECT_TRUE(child.output.contains("\nthread faults: ")) << qPrintable(child.output);
    EXPECT_FALSE(child.output.contains("\nthread faults: 0\n")) << qPrintable(child.output);
    EXPECT_FALSE(child.output.contains("warning:")) << qPrintable(child.output);
}

TEST_F(LibraryCacheThreadFailureTest, TheCallerReadsTheWholeCacheWhenNoThreadCanStart) {
    plantCacheOfChannels(20'000);
    expectTheWholeCacheDespite(runChild(vault(), keyFile(), "no thread can start"));
}

TEST_F(LibraryCacheThreadFailureTest, TheThreadsThatStartedReadTheWholeCacheWhenALaterOneCannotStart) {
    if (coresOfThisProcess() < 3) GTEST_SKIP() << "the reader starts a second thread only with three cores";
    plantCacheOfChannels(20'000);
    expectTheWholeCacheDespite(runChild(vault(), keyFile(), "a later thread cannot start"));
}

// Run alone (tests/CMakeLists.txt): it commits up to its headroom in real memory.
TEST_F(LibraryCacheThreadFailureTest, DISABLED_ACacheThatOutgrowsTheAddressSpaceLoadsAsNullWithAWarning) {
    if (!NIMBRAL_ADDRESS_SPACE_CAN_BE_CAPPED)
        GTEST_SKIP() << "a sanitizer's shadow memory does not fit in a capped address space; a build without "
                        "sanitizers runs this case, the injected thread failures run in every build";
    // Some 1 GiB of channels from a file of a few tens of kilobytes, read with 384 MiB to spare. Where the
    // memory runs out differs from run to run (before threads carried their failures back, one load in a few
    // ended the process), so the case loads it twice.
    plantHostileCache(4'000'000);
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const ChildOutcome child = runChild(vault(), keyFile(), "the address space is capped");
        std::printf("CHILD %s\n", qPrintable(child.output));
        EXPECT_TRUE(child.endedNormally) << qPrintable(child.output);
        EXPECT_EQ(child.exitCode, 0) << qPrintable(child.output);
        EXPECT_TRUE(child.output.contains("document: null\nwarning: Could not load library cache for src_a: "))
            << qPrintable(child.output);
    }
}

// A thread that fails fails the job in its caller; threads the system will not start leave their share to the
// others, and the job gives what it gives with all of them.
TEST_F(LibraryCacheThreadFailureTest, EveryOtherParallelJobFailsWithAThreadThatFailsAndNotWithOneThatCannotStart) {
    const QString playlist = m3uOfChannels(5000);
    const M3uParser parser;
    // Enough channels for several slices of cache text.
    const PlaylistDocumentPtr document =
        parser.parseSync(playlist, "Playlist", PlaylistSourceType::remoteUrl, "Playlist");
    SafeLogger logger{std::nullopt, false};
    SourceVaultStorage storage(logger, vault(), m_protector);
    const QString cacheFile = vault() + "/caches/src_a.dpapi";
    const auto counts = [](const PlaylistDocumentPtr &made) {
        return made ? QString("%1 channels, %2 movies, %3 series")
                          .arg(made->channels().size())
                          .arg(made->movies().size())
                          .arg(made->series().size())
                    : QString("no document");
    };

    struct Job {
        const char *name;
        std::function<QString()> run;
    };
    const Job jobs[] = {
        {"writing the library cache",
         [&] {
             runTask(storage.saveLibraryCache(document, "src_a"));
             return counts(runTask(storage.loadLibraryCache(sourceRecord("src_a"), std::nullopt)));
         }},
        {"parsing a playlist in pieces",
         [&] {
             return counts(parser.parseSync(playlist, "Playlist", PlaylistSourceType::remoteUrl, "Playlist",
                                            std::nullopt, false, playlist.size() / 4));
         }},
        {"building an Xtream library",
         [&] {
             XtreamLibraryInputs inputs;
             inputs.serverUrl = "http://provider.example";
             inputs.liveStreamsBody = R"([{"stream_id":1,"name":"Live"}])";
             inputs.vodStreamsBody = R"([{"stream_id":7,"name":"Film"}])";
             inputs.seriesBody = R"([{"series_id":9,"name":"Show"}])";
             return counts(XtreamLibraryBuilder::buildFullLibraryDocumentSync(std::move(inputs)));
         }},
    };
    for (const Job &job : jobs) {
        SCOPED_TRACE(job.name);
        const QString whole = job.run();
        const QByteArray savedCache = testing::readFileBytes(cacheFile);
        {
            const JobThreadFault fault(JobThreadFault::Where::onNewThread, [] { throw std::bad_alloc(); });
            EXPECT_THROW(job.run(), std::bad_alloc);
            EXPECT_GE(fault.failures(), 1);
        }
        // A failed save keeps the cache that was there.
        EXPECT_EQ(testing::readFileBytes(cacheFile), savedCache);
        {
            const JobThreadFault fault(JobThreadFault::Where::asStarted,
                                       [] { throw std::system_error(EAGAIN, std::generic_category(), "thread"); });
            EXPECT_EQ(job.run(), whole);
            EXPECT_GE(fault.failures(), 1);
        }
    }
    EXPECT_EQ(counts(document), "5000 channels, 0 movies, 0 series");
    QStringList warnings;
    for (const SafeLogEntry &entry : logger.entries())
        warnings << entry.message();
    EXPECT_EQ(warnings, QStringList{"Could not save the library cache of src_a: std::bad_alloc"});
}

} // namespace
} // namespace nimbral
