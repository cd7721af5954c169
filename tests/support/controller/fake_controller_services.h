#pragma once

#include "application/services/cast_photo_enrichment.h"
#include "application/services/companion_identity_store.h"
#include "application/services/companion_portal.h"
#include "application/services/playlist_loading.h"
#include "application/services/playlist_parsing.h"
#include "application/services/xmltv_feed_loading.h"
#include "application/services/xtream_service.h"
#include "support/call_script.h"
#include "support/controller/companion_fixtures.h"

#include <QString>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

// Fakes of the controller's service interfaces. Each records its calls in `script` (held and failed by
// operation name), reports the scripted progress of an operation when it is called, and then, unless the
// call was held and the token got cancelled meanwhile (OperationCanceledException), answers with the next
// scripted result of that operation. An operation without a scripted result fails with std::logic_error
// unless the fake has a natural empty answer.
namespace nimbral::testing {

// Results handed out in order; the last one is repeated once the queue is down to it.
template <typename T> class ScriptedResults {
public:
    ScriptedResults() = default;
    explicit ScriptedResults(std::function<T()> fallback) : m_fallback(std::move(fallback)) {}
    void push(T value) { m_values.push_back(std::move(value)); }
    bool isEmpty() const { return m_values.empty(); }
    T take(const QString &operation) {
        if (m_values.empty()) {
            if (m_fallback) return m_fallback();
            throw std::logic_error("no scripted result for " + operation.toStdString());
        }
        if (m_values.size() == 1) return m_values.front();
        T value = std::move(m_values.front());
        m_values.pop_front();
        return value;
    }

private:
    std::deque<T> m_values;
    std::function<T()> m_fallback;
};

using ProgressSteps = std::vector<std::pair<ImportPhase, QString>>;

// A document with nothing in it, as the fallback answer of the loaders.
PlaylistDocumentPtr emptyDocument(PlaylistSourceType sourceType = PlaylistSourceType::remoteUrl);

class FakePlaylistLoading final : public PlaylistLoading {
public:
    CallScript script;
    ScriptedResults<PlaylistDocumentPtr> results{[] { return emptyDocument(); }};
    ProgressSteps progress;

    QCoro::Task<PlaylistDocumentPtr> loadFromUrl(QString input, std::optional<QString> title, ImportProgress onProgress,
                                                 std::shared_ptr<OperationToken> token) override;
    QCoro::Task<PlaylistDocumentPtr> loadFromFile(QString path, std::optional<QString> title, ImportProgress onProgress,
                                                  std::shared_ptr<OperationToken> token) override;

    // Reported once a held call resumes, before it answers: progress of a load that may be superseded by then.
    ProgressSteps lateProgress;
    // The title each load was given, in order.
    std::vector<std::optional<QString>> titles;

private:
    QCoro::Task<PlaylistDocumentPtr> answer(QString operation, QString argument, ImportProgress onProgress,
                                            std::shared_ptr<OperationToken> token);
};

// Parses and generates for real unless a result or a failure is scripted; calls are recorded with the
// label, source type and title ("parseM3u(builtin://x, builtInSample, Title)").
class FakePlaylistParsing final : public PlaylistParsing {
public:
    CallScript script;
    ScriptedResults<PlaylistDocumentPtr> parsed;
    ScriptedResults<PlaylistDocumentPtr> generated;
    // The settings of the last generation.
    std::optional<SyntheticPlaylistSettings> lastSyntheticSettings;

    QCoro::Task<PlaylistDocumentPtr> parseM3u(QString text, QString sourceLabel, PlaylistSourceType sourceType,
                                              QString title) override;
    QCoro::Task<PlaylistDocumentPtr> generateSyntheticBenchmark(SyntheticPlaylistSettings settings) override;

private:
    M3uParserAdapter m_real;
};

class FakeXtreamService final : public XtreamService {
public:
    CallScript script;
    ScriptedResults<PlaylistDocumentPtr> libraries{[] { return emptyDocument(PlaylistSourceType::xtreamCodes); }};
    ScriptedResults<PlaylistDocumentPtr> completions; // empty: the given document comes back
    ScriptedResults<VodDetails> vodDetails;
    ScriptedResults<SeriesDetails> seriesDetails;
    ScriptedResults<EpgProgramListPtr> channelGuides{[] { return std::make_shared<const EpgProgramList>(); }};
    std::map<QString, ProgressSteps> progress; // by operation name

    QCoro::Task<PlaylistDocumentPtr> connectAndLoadLibrary(XtreamCredentials credentials, QString title,
                                                           ImportProgress onProgress,
                                                           std::shared_ptr<OperationToken> token) override;
    QCoro::Task<PlaylistDocumentPtr> fetchMissingCatalogSections(PlaylistDocumentPtr document, bool fetchMovies,
                                                                 bool fetchSeries, ImportProgress onProgress,
                                                                 XtreamCredentials credentials,
                                                                 std::shared_ptr<OperationToken> token) override;
    QCoro::Task<VodDetails> fetchVodDetails(XtreamCredentials credentials, VodItemPtr movie,
                                            std::shared_ptr<OperationToken> token) override;
    QCoro::Task<SeriesDetails> fetchSeriesDetails(XtreamCredentials credentials, SeriesItemPtr series,
                                                  std::shared_ptr<OperationToken> token) override;
    QCoro::Task<EpgProgramListPtr> fetchChannelEpg(ChannelPtr channel, XtreamCredentials credentials,
                                                   std::shared_ptr<OperationToken> token) override;
};

class FakeXmltvFeedLoading final : public XmltvFeedLoading {
public:
    CallScript script;
    ScriptedResults<XmltvParsedFeed> feeds;

    QCoro::Task<XmltvParsedFeed> loadFromUrlOrPath(QString source, std::shared_ptr<OperationToken> token) override;
};

class FakeCastPhotoEnrichment final : public CastPhotoEnrichment {
public:
    CallScript script;
    // Photos by member name: a lookup of a listed name makes its photo known and calls back.
    std::map<QString, QString> photos;
    // The callback of the latest lookup, so a test can call it after the lookup was superseded.
    std::function<void()> lastOnPhotoFound;

    QCoro::Task<> enrichDisplayedCast(CastMemberList members, std::function<void()> onPhotoFound,
                                      std::shared_ptr<OperationToken> token) override;
    std::optional<QString> getCachedPhotoUrl(const QString &name) override;

private:
    std::map<QString, QString> m_known;
};

class FakeCompanionIdentityStore final : public CompanionIdentityStore {
public:
    CallScript script;
    ScriptedResults<CompanionDeviceIdentity> identities{[] { return companionIdentity(); }};
    std::vector<CompanionDeviceIdentity> saved;

    QCoro::Task<CompanionDeviceIdentity> loadOrCreateIdentity() override;
    QCoro::Task<> saveIdentity(CompanionDeviceIdentity identity) override;
};

class FakeCompanionPortal final : public CompanionPortal {
public:
    CallScript script;
    ScriptedResults<CompanionBootstrapResponse> bootstraps;
    ScriptedResults<CompanionSyncResponse> syncs;
    ScriptedResults<CompanionPairingSession> pairingSessions;

    QCoro::Task<CompanionBootstrapResponse> bootstrapDevice(CompanionDeviceIdentity identity,
                                                            QString nickname) override;
    QCoro::Task<CompanionSyncResponse> syncDeviceAndPlaylists(CompanionDeviceIdentity identity) override;
    QCoro::Task<CompanionPairingSession> createPairingSession(CompanionDeviceIdentity identity,
                                                              QString intent) override;
};

} // namespace nimbral::testing
