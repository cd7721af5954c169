// Guide cache of a remembered source: how long the start-up restore waits for it before the library shows.
//
//   guide_cache_bench                                 both guides
//   guide_cache_bench --benchmark_filter=ch20000      one guide per process, for a clean peak
//   guide_cache_bench --seed-vault <dir> <channels> <hours>
//       remembers a local playlist of <channels> channels, with its library cache and a guide cache of <hours>
//       hours from today's midnight, as the selected source of the default vault, so the player restores it;
//       the playlist and the guide file go into <dir>
//
// Guides: 2,000 and 20,000 channels × 7 days, made as XMLTV feeds (xmltv_guide_generator.h) and parsed as a
// feed load parses them, with the schedules of 40 channels built from the feed as the guide leaves them.
//
// loadEpgCache: what the restore awaits for the guide before it shows the library:
// SourceVaultStorage::loadEpgCache (reading, unsealing, gunzip, parsing and building the snapshot), then the
// schedule of the first channel from the cached feed, as applying the library looks it up. file_mb is the
// sealed file, json_mb the JSON inside it; ui_stall_ms the longest gap between two ticks of a 1 ms timer on the
// UI thread meanwhile; peak_mb what the load adds to the process's resident high-water mark.
//
// switchDuringGuideRead: a controller shows a source whose guide is the first size, and a second later (while that
// guide is still being read) the user picks a source whose guide is the second size; peak_mb is what the two
// selections add to the resident high-water mark until the second source shows. Run one capture per process.

#include "cache_bench_support.h"
#include "controller_bench_rig.h"
#include "seeded_random.h"
#include "xmltv_guide_generator.h"

#include "core/io/gzip.h"
#include "core/logging/safe_logger.h"
#include "core/time/clock.h"
#include "domain/models/background_release.h"
#include "domain/models/channel.h"
#include "domain/models/saved_source_record.h"
#include "domain/models/saved_source_secret.h"
#include "infrastructure/epg/xmltv_parser.h"
#include "infrastructure/playlist/m3u_parser.h"
#include "infrastructure/storage/epg_cache_codec.h"
#include "infrastructure/storage/source_vault_storage.h"

#include <QCoreApplication>
#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QUtf8StringView>
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <optional>

namespace {

using namespace nimbral;
using bench::restartPeak;
using bench::runMeasuringStall;
using bench::statusKib;

constexpr double kBytesPerMb = 1048576.0;
const QString kSourceId = QStringLiteral("src_guide_bench");
constexpr int kSliceChannels = 2000;
constexpr int kScheduledChannels = 40;

QByteArray playlistText(int channels);

Instant todaysMidnight() {
    const int64_t day = 86'400'000'000;
    const int64_t micros = SystemClock().now().micros();
    return Instant::fromMicros(micros - micros % day, true);
}

QString guideChannelId(int c) {
    return QStringLiteral("ch%1.example.invalid").arg(c, 4, 10, QLatin1Char('0'));
}

// The schedule the guide builds for a playlist channel matched in the feed.
ChannelEpgSchedulePtr scheduleFromFeed(const SourceEpgCacheSnapshot &feed, const QString &guideId, const Instant &at) {
    ChannelEpgSchedule::Fields fields;
    fields.sourceId = kSourceId;
    fields.channelId = QStringLiteral("m3u_") + guideId;
    fields.matchedEpgChannelId = guideId;
    fields.matchMethod = EpgMatchMethod::tvgIdExact;
    const EpgProgramListPtr *programs = feed.xmltvProgramsByChannelId()->find(guideId);
    fields.programs = programs ? *programs : nullptr;
    fields.fetchedAtUtc = at;
    fields.epgSourceTypeLabel = QStringLiteral("XMLTV Feed");
    fields.sanitizedSourceIdentifier = QStringLiteral("guide.xml");
    fields.requestOutcomeSummary = QStringLiteral("Matched XMLTV channel \"%1\" (%2 programs)")
                                       .arg(guideId)
                                       .arg(programs ? (*programs)->size() : 0);
    return std::make_shared<const ChannelEpgSchedule>(std::move(fields));
}

// A feed of `channels` channels made and parsed in slices of 2,000, so no slice's XML grows past ~150 MB.
SourceEpgCacheSnapshot generatedGuide(int channels, int days, int hours = 0) {
    const Instant start = todaysMidnight();
    const Instant fetchedAt = SystemClock().now();
    auto allChannels = std::make_shared<XmltvChannelMap>();
    auto allPrograms = std::make_shared<EpgProgramsByChannelId>();
    for (int first = 0; first < channels; first += kSliceChannels) {
        bench::XmltvGuideShape shape;
        shape.channels = std::min(kSliceChannels, channels - first);
        shape.days = days;
        shape.start = start;
        shape.firstChannel = first;
        QByteArray xml = bench::XmltvGuideGenerator(shape).generate();
        const XmltvParsedFeed feed = XmltvParser::parseUtf8Sync(xml, fetchedAt);
        xml = QByteArray();
        const Instant end = start + std::chrono::hours(hours);
        for (const auto &[id, descriptor] : *feed.channels)
            allChannels->insertOrAssign(id, descriptor);
        for (const auto &[id, programs] : *feed.programsByChannelId) {
            if (hours == 0) {
                allPrograms->insertOrAssign(id, programs);
                continue;
            }
            auto kept = std::make_shared<EpgProgramList>();
            for (const EpgProgram &program : *programs)
                if (program.startUtc() < end) kept->push_back(program);
            allPrograms->insertOrAssign(id, std::move(kept));
        }
    }
    SourceEpgCacheSnapshot feed({kSourceId, fetchedAt, allChannels, allPrograms, nullptr});
    auto schedules = std::make_shared<ChannelEpgScheduleMap>();
    for (int c = 0; c < std::min(channels, kScheduledChannels); ++c)
        schedules->insertOrAssign(QStringLiteral("m3u_") + guideChannelId(c),
                                  scheduleFromFeed(feed, guideChannelId(c), fetchedAt));
    return feed.copyWith(std::move(schedules));
}

int64_t programmeCount(const SourceEpgCacheSnapshot &snapshot) {
    int64_t count = 0;
    for (const auto &[id, programs] : *snapshot.xmltvProgramsByChannelId())
        count += static_cast<int64_t>(programs->size());
    for (const auto &[id, schedule] : *snapshot.channelSchedulesByChannelId())
        count += static_cast<int64_t>(schedule->programs()->size());
    return count;
}

struct BenchVault {
    QTemporaryDir root;
    SafeLogger logger{std::nullopt, false};
    std::shared_ptr<const DataProtector> protector =
        std::make_shared<const DataProtector>(root.path() + QStringLiteral("/vault.key"));
    SourceVaultStorage storage{logger, root.path() + QStringLiteral("/vault"), protector};
};

// One vault per guide, saved once, so a filtered run builds only its own.
BenchVault &savedGuide(int channels, QByteArray *json) {
    static std::map<int, std::unique_ptr<BenchVault>> vaults;
    static std::map<int, QByteArray> texts;
    auto found = vaults.find(channels);
    if (found == vaults.end()) {
        auto vault = std::make_unique<BenchVault>();
        {
            const SourceEpgCacheSnapshot guide = generatedGuide(channels, 7);
            runMeasuringStall<bool>(
                [](SourceVaultStorage &storage, SourceEpgCacheSnapshot snapshot) -> QCoro::Task<bool> {
                    co_await storage.saveEpgCache(std::move(snapshot));
                    co_return true;
                }(vault->storage, guide));
        }
        waitForBackgroundReleases();
        malloc_trim(0);
        found = vaults.emplace(channels, std::move(vault)).first;
    }
    if (json) {
        QByteArray &text = texts[channels];
        if (text.isEmpty()) {
            QFile file(found->second->storage._epgFileFor(kSourceId));
            if (file.open(QIODevice::ReadOnly))
                text = io::gzipDecompress(found->second->protector->unprotectInPlace(file.readAll()));
        }
        *json = text;
    }
    return *found->second;
}

// The first playlist channel, whose schedule applying the library looks up in the cached feed.
Channel firstPlaylistChannel() {
    Channel::Fields fields;
    fields.id = QStringLiteral("m3u_first");
    fields.name = QStringLiteral("First");
    fields.streamUrl = QStringLiteral("http://127.0.0.1:9/live/0.ts");
    fields.tvgId = guideChannelId(kScheduledChannels + 1);
    return Channel(std::move(fields));
}

void loadEpgCache(benchmark::State &state, int channels) {
    QByteArray json;
    BenchVault &vault = savedGuide(channels, &json);
    const Channel first = firstPlaylistChannel();
    double stallMs = 0;
    double peakMb = 0;
    int64_t programmes = 0;
    for (auto _ : state) {
        const double before = restartPeak();
        std::optional<SourceEpgCacheSnapshot> loaded;
        stallMs = std::max(stallMs, runMeasuringStall(vault.storage.loadEpgCache(kSourceId), &loaded));
        const XmltvChannelMatchResult match =
            XmltvParser::matchChannel(*loaded->xmltvChannels(), first, {}, *loaded->xmltvProgramsByChannelId());
        if (!match.epgChannelId || !loaded->xmltvProgramsByChannelId()->find(*match.epgChannelId)) {
            state.SkipWithError("the cached feed lost the first channel");
            break;
        }
        peakMb = std::max(peakMb, (statusKib("VmHWM:") * 1024.0 - before) / kBytesPerMb);
        state.PauseTiming();
        programmes = programmeCount(*loaded);
        loaded.reset();
        waitForBackgroundReleases();
        state.ResumeTiming();
    }
    state.counters["programmes"] = static_cast<double>(programmes);
    state.counters["file_mb"] =
        static_cast<double>(QFileInfo(vault.storage._epgFileFor(kSourceId)).size()) / kBytesPerMb;
    state.counters["json_mb"] = static_cast<double>(json.size()) / kBytesPerMb;
    state.counters["ui_stall_ms"] = stallMs;
    state.counters["peak_mb"] = peakMb;
}

// Where a load's time goes, stage by stage on the worker: reading and unsealing the file, inflating, checking
// the UTF-8, and the whole reader (inflating, checking and building the snapshot).
void loadStages(benchmark::State &state, int channels) {
    BenchVault &vault = savedGuide(channels, nullptr);
    const QString file = vault.storage._epgFileFor(kSourceId);
    double unsealMs = 0, inflateMs = 0, utf8Ms = 0, readerMs = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        clock.start();
        QByteArray sealed = *SourceVaultStorage::_readRegularFile(file);
        const QByteArray gzip = vault.protector->unprotectInPlace(std::move(sealed));
        unsealMs += clock.nsecsElapsed() / 1e6;
        clock.start();
        const QByteArray text = io::gzipDecompressWhole(gzip);
        inflateMs += clock.nsecsElapsed() / 1e6;
        clock.start();
        benchmark::DoNotOptimize(QUtf8StringView(text).isValidUtf8());
        utf8Ms += clock.nsecsElapsed() / 1e6;
        clock.start();
        std::optional<SourceEpgCacheSnapshot> snapshot =
            EpgCacheCodec::_decompressAndDeserializeEpgCacheSync(gzip, kSourceId);
        readerMs += clock.nsecsElapsed() / 1e6;
        state.PauseTiming();
        snapshot.reset();
        waitForBackgroundReleases();
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["read_unseal_ms"] = unsealMs / n;
    state.counters["inflate_ms"] = inflateMs / n;
    state.counters["utf8_ms"] = utf8Ms / n;
    state.counters["reader_ms"] = readerMs / n;
}

// ---------------------------------------------------------------- a switch during a guide read

class SwitchingController final : public PlayerController {
public:
    using PlayerController::PlayerController;
    void remember(std::vector<SavedSourceRecord> records) { m_savedSourceRecords = std::move(records); }
};

using SwitchingRig = bench::ControllerBenchRig<SwitchingController>;

SavedSourceRecord rememberedRecord(const QString &sourceId) {
    SavedSourceRecord::Fields record;
    record.sourceId = sourceId;
    record.playlistName = sourceId;
    record.kind = SavedSourceKind::m3uFile;
    record.sanitizedOriginSummary = QStringLiteral("/nowhere/") + sourceId + QStringLiteral(".m3u");
    record.localFilePath = record.sanitizedOriginSummary;
    record.createdAt = SystemClock().now();
    return SavedSourceRecord(std::move(record));
}

// The source's small library and its guide, saved under its own id.
QCoro::Task<bool> saveSource(SourceVaultStorage &vault, QString sourceId, const SourceEpgCacheSnapshot &guide) {
    const PlaylistDocumentPtr document = M3uParser().parseBytesSync(playlistText(40), QStringLiteral("/nowhere"),
                                                                    PlaylistSourceType::localFile, sourceId);
    QCoro::Task<> savingLibrary = vault.saveLibraryCache(document, sourceId);
    co_await savingLibrary;
    // Named, not built inside the co_await: g++ 12 destroys such a temporary twice.
    SourceEpgCacheSnapshot ownGuide({sourceId, guide.xmltvFetchedAtUtc(), guide.xmltvChannels(),
                                     guide.xmltvProgramsByChannelId(), guide.channelSchedulesByChannelId()});
    QCoro::Task<> savingGuide = vault.saveEpgCache(std::move(ownGuide));
    co_await savingGuide;
    co_return true;
}

// Shows `first`, and `after` later, while its guide is still being read, `second`; true once `second` shows.
QCoro::Task<bool> switchDuringRead(SwitchingController &controller, QString first, QString second,
                                   std::chrono::milliseconds after) {
    QCoro::Task<bool> toFirst = controller.selectSavedSource(std::move(first));
    QTimer wait;
    wait.setSingleShot(true);
    wait.start(after);
    co_await qCoro(wait).waitForTimeout();
    QCoro::Task<bool> toSecond = controller.selectSavedSource(std::move(second));
    co_await toFirst;
    const bool shown = co_await toSecond;
    co_return shown;
}

// The user picks a source with a large guide, then another one while that guide is still being read. peak_mb is
// what the switch adds to the resident high-water mark until the second source shows: a read that runs on to its
// end holds both guides at once.
void switchDuringGuideRead(benchmark::State &state, int firstChannels, int secondChannels, int afterMs) {
    SwitchingRig rig;
    {
        const SourceEpgCacheSnapshot first = generatedGuide(firstChannels, 7);
        runMeasuringStall(saveSource(rig.vault, QStringLiteral("src_first"), first));
    }
    {
        const SourceEpgCacheSnapshot second = generatedGuide(secondChannels, 7);
        runMeasuringStall(saveSource(rig.vault, QStringLiteral("src_second"), second));
    }
    waitForBackgroundReleases();
    double peakMb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto controller = std::make_unique<SwitchingController>(rig.logger, rig.engine, rig.loader, rig.vault);
        controller->remember(
            {rememberedRecord(QStringLiteral("src_first")), rememberedRecord(QStringLiteral("src_second"))});
        const double before = restartPeak();
        state.ResumeTiming();
        std::optional<bool> shown;
        runMeasuringStall(switchDuringRead(*controller, QStringLiteral("src_first"), QStringLiteral("src_second"),
                                           std::chrono::milliseconds(afterMs)),
                          &shown);
        peakMb = std::max(peakMb, (statusKib("VmHWM:") * 1024.0 - before) / kBytesPerMb);
        state.PauseTiming();
        if (!shown || !*shown) state.SkipWithError("the second source did not show");
        controller.reset();
        waitForBackgroundReleases();
        state.ResumeTiming();
    }
    state.counters["peak_mb"] = peakMb;
}

BENCHMARK_CAPTURE(switchDuringGuideRead, ch20000_then_ch2000, 20000, 2000, 1000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);
BENCHMARK_CAPTURE(switchDuringGuideRead, ch20000_then_ch20000, 20000, 20000, 1000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

BENCHMARK_CAPTURE(loadStages, ch2000_7days, 2000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(loadEpgCache, ch2000_7days, 2000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK_CAPTURE(loadEpgCache, ch20000_7days, 20000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// ---------------------------------------------------------------- a vault for the player

QByteArray playlistText(int channels) {
    QByteArray out = "#EXTM3U\n";
    for (int c = 0; c < channels; ++c) {
        const QByteArray id = guideChannelId(c).toUtf8();
        out += "#EXTINF:-1 tvg-id=\"" + id + "\" tvg-name=\"Channel " + QByteArray::number(c) +
               "\" tvg-logo=\"http://127.0.0.1:9/logo/" + QByteArray::number(c) + ".png\" group-title=\"Group " +
               QByteArray::number(c % 40) + "\",Channel " + QByteArray::number(c) + "\nhttp://127.0.0.1:9/live/" +
               QByteArray::number(c) + ".ts\n";
    }
    return out;
}

void writePlaylist(const QString &path, int channels) {
    QFile playlist(path);
    if (!playlist.open(QIODevice::WriteOnly) || playlist.write(playlistText(channels)) < 0)
        throw std::runtime_error("cannot write the playlist");
}

SavedSourceRecord playlistRecord(const QString &playlistPath) {
    SavedSourceRecord::Fields record;
    record.sourceId = kSourceId;
    record.playlistName = QStringLiteral("Guide bench");
    record.kind = SavedSourceKind::m3uFile;
    record.sanitizedOriginSummary = playlistPath;
    record.localFilePath = playlistPath;
    record.createdAt = SystemClock().now();
    return SavedSourceRecord(std::move(record));
}

// The programmes of the guide saved.
QCoro::Task<int64_t> seed(SourceVaultStorage &vault, QString directory, int channels, int hours) {
    const QString playlistPath = directory + QStringLiteral("/guide_bench.m3u");
    writePlaylist(playlistPath, channels);
    const PlaylistDocumentPtr document = M3uParser().parseBytesSync(
        playlistText(channels), playlistPath, PlaylistSourceType::localFile, QStringLiteral("Guide bench"));
    std::vector<SavedSourceRecord> records{playlistRecord(playlistPath)};
    co_await vault.saveIndex(std::move(records), kSourceId);
    SavedSourceSecret::Fields secret;
    secret.sourceId = kSourceId;
    secret.xmltvUrl = directory + QStringLiteral("/guide_bench.xml");
    co_await vault.saveSecret(SavedSourceSecret(std::move(secret)));
    co_await vault.saveLibraryCache(document, kSourceId);
    const SourceEpgCacheSnapshot guide = generatedGuide(channels, (hours + 23) / 24, hours);
    const int64_t programmes = programmeCount(guide);
    co_await vault.saveEpgCache(guide);
    co_return programmes;
}

int seedVault(const QString &directory, int channels, int hours) {
    SafeLogger logger{std::nullopt, false};
    SourceVaultStorage vault(logger);
    std::optional<int64_t> programmes;
    try {
        runMeasuringStall(seed(vault, directory, channels, hours), &programmes);
    } catch (const std::exception &failure) {
        std::fprintf(stderr, "seeding failed: %s\n", failure.what());
        return 1;
    }
    std::printf("channels=%d programmes=%lld guide_file_bytes=%lld\n", channels, static_cast<long long>(*programmes),
                static_cast<long long>(QFileInfo(vault._epgFileFor(kSourceId)).size()));
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    if (argc == 5 && std::strcmp(argv[1], "--seed-vault") == 0)
        return seedVault(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
