/*
 * Answers a controller's service calls from prepared data. An awaited call goes through its fake's
 * CallScript, which may hold or fail it, and in most operations then takes its answer from a
 * ScriptedResults queue. The order of steps matters: inputs such as titles or the photo callback
 * are stored before script.enter, so a test can read them while the call is held, and a token is
 * checked after it, so a cancelled call uses up no scripted result. QCoro tasks start at once, so
 * the steps before the first suspension run inside the call itself, before the caller awaits
 * anything.
 */
#include "support/controller/fake_controller_services.h"

namespace nimbral::testing {

namespace {

// Steps go out in the order they were scripted. An empty callback is skipped because calling an
// empty std::function throws.
void report(const ProgressSteps &steps, const ImportProgress &onProgress) {
    if (!onProgress) return;
    for (const auto &[phase, text] : steps)
        onProgress(phase, text);
}

// A null token counts as not cancelled, so callers may leave it out. Inside a coroutine the
// exception is kept in the task and reaches the caller at its co_await.
void throwIfCanceled(const std::shared_ptr<OperationToken> &token) {
    if (token && token->isCanceled()) throw OperationCanceledException();
}

} // namespace

// Sets only title and source type; every other field keeps the default of
// PlaylistDocument::Fields. The type is a parameter because the playlist loader falls back to a
// remoteUrl document and the Xtream fake to an xtreamCodes one.
PlaylistDocumentPtr emptyDocument(PlaylistSourceType sourceType) {
    PlaylistDocument::Fields fields;
    fields.title = QStringLiteral("Empty");
    fields.sourceType = sourceType;
    return std::make_shared<const PlaylistDocument>(std::move(fields));
}

// Shared body of both loads. The operation name selects what the script holds or fails, while the
// recorded text adds the argument, as in "loadFromFile(a.m3u)". Both loads draw from the same
// results queue, so answers follow the order in which calls get past the script, not the method
// used.
QCoro::Task<PlaylistDocumentPtr> FakePlaylistLoading::answer(QString operation, QString argument,
                                                             ImportProgress onProgress,
                                                             std::shared_ptr<OperationToken> token) {
    report(progress, onProgress);
    co_await script.enter(operation, operation + u'(' + argument + u')');
    // Reported before the token check on purpose of order: a load cancelled while held still sends
    // this progress and only then throws, which lets a test see whether stale progress is ignored.
    report(lateProgress, onProgress);
    throwIfCanceled(token);
    co_return results.take(operation);
}

QCoro::Task<PlaylistDocumentPtr> FakePlaylistLoading::loadFromUrl(QString input, std::optional<QString> title,
                                                                  ImportProgress onProgress,
                                                                  std::shared_ptr<OperationToken> token) {
    // Stored before the call enters the script, so a load that is held, failed or cancelled has
    // its title here too.
    titles.push_back(std::move(title));
    return answer(QStringLiteral("loadFromUrl"), std::move(input), std::move(onProgress), std::move(token));
}

QCoro::Task<PlaylistDocumentPtr> FakePlaylistLoading::loadFromFile(QString path, std::optional<QString> title,
                                                                   ImportProgress onProgress,
                                                                   std::shared_ptr<OperationToken> token) {
    titles.push_back(std::move(title));
    return answer(QStringLiteral("loadFromFile"), std::move(path), std::move(onProgress), std::move(token));
}

QCoro::Task<PlaylistDocumentPtr> FakePlaylistParsing::parseM3u(QString text, QString sourceLabel,
                                                               PlaylistSourceType sourceType, QString title) {
    co_await script.enter(QStringLiteral("parseM3u"),
                          QStringLiteral("parseM3u(%1, %2, %3)").arg(sourceLabel, enumName(sourceType), title));
    // A queue keeps its last result, so after one push the real parser is not reached again
    // through this fake. The text argument matters only on the real path, as the recorded call
    // leaves it out.
    if (!parsed.isEmpty()) co_return parsed.take(QStringLiteral("parseM3u"));
    co_return co_await m_real.parseM3u(std::move(text), std::move(sourceLabel), sourceType, std::move(title));
}

QCoro::Task<PlaylistDocumentPtr> FakePlaylistParsing::generateSyntheticBenchmark(SyntheticPlaylistSettings settings) {
    // Copied before the await, since the settings are moved into the real generator further down.
    lastSyntheticSettings = settings;
    co_await script.enter(QStringLiteral("generateSyntheticBenchmark"), QStringLiteral("generateSyntheticBenchmark"));
    if (!generated.isEmpty()) co_return generated.take(QStringLiteral("generateSyntheticBenchmark"));
    co_return co_await m_real.generateSyntheticBenchmark(std::move(settings));
}

QCoro::Task<PlaylistDocumentPtr> FakeXtreamService::connectAndLoadLibrary(XtreamCredentials credentials, QString,
                                                                          ImportProgress onProgress,
                                                                          std::shared_ptr<OperationToken> token) {
    // Indexing the map adds an empty entry for an operation without scripted steps, and report
    // then does nothing.
    report(progress[QStringLiteral("connectAndLoadLibrary")], onProgress);
    co_await script.enter(QStringLiteral("connectAndLoadLibrary"),
                          QStringLiteral("connectAndLoadLibrary(%1)").arg(credentials.username));
    throwIfCanceled(token);
    co_return libraries.take(QStringLiteral("connectAndLoadLibrary"));
}

QCoro::Task<PlaylistDocumentPtr> FakeXtreamService::fetchMissingCatalogSections(PlaylistDocumentPtr document,
                                                                                bool fetchMovies, bool fetchSeries,
                                                                                ImportProgress onProgress,
                                                                                XtreamCredentials,
                                                                                std::shared_ptr<OperationToken> token) {
    report(progress[QStringLiteral("fetchMissingCatalogSections")], onProgress);
    co_await script.enter(QStringLiteral("fetchMissingCatalogSections"),
                          QStringLiteral("fetchMissingCatalogSections(movies=%1, series=%2)")
                              .arg(fetchMovies ? "true" : "false", fetchSeries ? "true" : "false"));
    throwIfCanceled(token);
    // Hands back the very pointer that came in, so the caller sees an unchanged document. The
    // fetch flags affect only the recorded text, not the answer.
    if (completions.isEmpty()) co_return document;
    co_return completions.take(QStringLiteral("fetchMissingCatalogSections"));
}

QCoro::Task<VodDetails> FakeXtreamService::fetchVodDetails(XtreamCredentials, VodItemPtr movie,
                                                           std::shared_ptr<OperationToken> token) {
    // The movie must not be null, because its id is read for the recorded text.
    co_await script.enter(QStringLiteral("fetchVodDetails"), QStringLiteral("fetchVodDetails(%1)").arg(movie->id()));
    throwIfCanceled(token);
    co_return vodDetails.take(QStringLiteral("fetchVodDetails"));
}

QCoro::Task<SeriesDetails> FakeXtreamService::fetchSeriesDetails(XtreamCredentials, SeriesItemPtr series,
                                                                 std::shared_ptr<OperationToken> token) {
    co_await script.enter(QStringLiteral("fetchSeriesDetails"),
                          QStringLiteral("fetchSeriesDetails(%1)").arg(series->id()));
    throwIfCanceled(token);
    co_return seriesDetails.take(QStringLiteral("fetchSeriesDetails"));
}

QCoro::Task<EpgProgramListPtr> FakeXtreamService::fetchChannelEpg(ChannelPtr channel, XtreamCredentials,
                                                                  std::shared_ptr<OperationToken> token) {
    // Unlike the other fetches, this one also checks the token first, so a call that arrives
    // already cancelled leaves no trace in the script. The second check covers a cancel during a
    // held call.
    throwIfCanceled(token);
    co_await script.enter(QStringLiteral("fetchChannelEpg"), QStringLiteral("fetchChannelEpg(%1)").arg(channel->id()));
    throwIfCanceled(token);
    co_return channelGuides.take(QStringLiteral("fetchChannelEpg"));
}

QCoro::Task<XmltvParsedFeed> FakeXmltvFeedLoading::loadFromUrlOrPath(QString source,
                                                                     std::shared_ptr<OperationToken> token) {
    co_await script.enter(QStringLiteral("loadFromUrlOrPath"), QStringLiteral("loadFromUrlOrPath(%1)").arg(source));
    throwIfCanceled(token);
    co_return feeds.take(QStringLiteral("loadFromUrlOrPath"));
}

QCoro::Task<> FakeCastPhotoEnrichment::enrichDisplayedCast(CastMemberList members, std::function<void()> onPhotoFound,
                                                           std::shared_ptr<OperationToken> token) {
    // Kept before the await, so the callback is available even while the lookup is held.
    lastOnPhotoFound = onPhotoFound;
    co_await script.enter(QStringLiteral("enrichDisplayedCast"),
                          QStringLiteral("enrichDisplayedCast(%1 members)").arg(members.size()));
    // The token is checked again for each member because a callback may cancel the lookup halfway;
    // the lookup then ends quietly instead of throwing, and photos found so far stay known. With
    // photos for A and C and members A, B, C, the callback runs twice.
    for (const CastMember &member : members) {
        if (token && token->isCanceled()) co_return;
        const auto photo = photos.find(member.name());
        if (photo == photos.end()) continue;
        // Must come before the callback, which may ask getCachedPhotoUrl for this name straight
        // away.
        m_known[member.name()] = photo->second;
        if (onPhotoFound) onPhotoFound();
    }
}

// Knows only names that a lookup has reached: an entry in photos alone still gives nullopt. Found
// photos last as long as the fake, across lookups.
std::optional<QString> FakeCastPhotoEnrichment::getCachedPhotoUrl(const QString &name) {
    const auto found = m_known.find(name);
    if (found == m_known.end()) return std::nullopt;
    return found->second;
}

QCoro::Task<CompanionDeviceIdentity> FakeCompanionIdentityStore::loadOrCreateIdentity() {
    co_await script.enter(QStringLiteral("loadOrCreateIdentity"), QStringLiteral("loadOrCreateIdentity"));
    co_return identities.take(QStringLiteral("loadOrCreateIdentity"));
}

QCoro::Task<> FakeCompanionIdentityStore::saveIdentity(CompanionDeviceIdentity identity) {
    co_await script.enter(QStringLiteral("saveIdentity"), QStringLiteral("saveIdentity(%1)").arg(identity.deviceId()));
    // Appended after the script lets the call through, so a held or failed save is not listed.
    // Saving does not change what loadOrCreateIdentity answers, which comes from identities alone.
    saved.push_back(std::move(identity));
}

// The portal calls take no token, so a held one can end only by being released or failed. Its
// three queues have no fallback, so a test must script a result for each operation it expects to
// succeed.
QCoro::Task<CompanionBootstrapResponse> FakeCompanionPortal::bootstrapDevice(CompanionDeviceIdentity identity,
                                                                             QString nickname) {
    co_await script.enter(QStringLiteral("bootstrapDevice"),
                          QStringLiteral("bootstrapDevice(%1, %2)").arg(identity.deviceId(), nickname));
    co_return bootstraps.take(QStringLiteral("bootstrapDevice"));
}

QCoro::Task<CompanionSyncResponse> FakeCompanionPortal::syncDeviceAndPlaylists(CompanionDeviceIdentity identity) {
    co_await script.enter(QStringLiteral("syncDeviceAndPlaylists"),
                          QStringLiteral("syncDeviceAndPlaylists(%1)").arg(identity.deviceId()));
    co_return syncs.take(QStringLiteral("syncDeviceAndPlaylists"));
}

QCoro::Task<CompanionPairingSession> FakeCompanionPortal::createPairingSession(CompanionDeviceIdentity identity,
                                                                               QString intent) {
    co_await script.enter(QStringLiteral("createPairingSession"),
                          QStringLiteral("createPairingSession(%1, %2)").arg(identity.deviceId(), intent));
    co_return pairingSessions.take(QStringLiteral("createPairingSession"));
}

} // namespace nimbral::testing
