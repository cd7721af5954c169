/*
 * Adds movies and series to a document that is already loaded, by fetching the requested sections
 * and merging them into a copy. fetchMissingCatalogSections checks the input, makes the endpoint
 * and owns the client. _completeSections then checks the account if it is unknown, downloads the
 * wanted sections one after another, has a library built on a worker and chooses, section by
 * section, between the given and the fresh tables. A failed download ends as an entry in the
 * section errors, while cancellation and a failed build leave as exceptions. Live TV is carried
 * over from the given document.
 */
#include "core/async/worker.h"
#include "core/logging/intake_cuts_log.h"
#include "core/logging/safe_logger.h"
#include "core/security/url_sanitizer.h"
#include "core/text/text.h"
#include "infrastructure/xtream/xtream_client.h"
#include "infrastructure/xtream/xtream_library_builder.h"

#include <utility>

namespace nimbral {

namespace {

using namespace Qt::StringLiterals;

// Anything other than movies is treated as series, so this is meant for those two sections only.
XtreamClient::SectionRequest completionRequest(ContentSection section) {
    if (section == ContentSection::movies)
        return XtreamClient::SectionRequest::of(section, u"VOD categories sync warning: "_s, u"VOD sync failed: "_s);
    return XtreamClient::SectionRequest::of(ContentSection::series, u"Series categories sync warning: "_s,
                                            u"Series sync failed: "_s);
}

// Builds a new map of the other sections' errors; when the section has no entry, the result holds
// the same entries as before.
SectionErrors withoutSection(const SectionErrors &errors, ContentSection section) {
    SectionErrors kept;
    for (const auto &[key, message] : errors)
        if (key != section) kept.insertOrAssign(key, message);
    return kept;
}

} // namespace

QCoro::Task<PlaylistDocumentPtr>
XtreamClient::fetchMissingCatalogSections(PlaylistDocumentPtr document, bool fetchMovies, bool fetchSeries,
                                          PhaseCallback onPhase, XtreamCredentials credentials,
                                          std::shared_ptr<OperationToken> token) const {
    // A null token is replaced by one of its own, so the code below can use the token without
    // testing it.
    if (!token) token = std::make_shared<OperationToken>(0);
    token->throwIfCanceled();
    if (!fetchMovies && !fetchSeries) co_return document;
    QString username = text::trim(credentials.username);
    QString password = text::trim(credentials.password);
    // Missing credentials, like an invalid address below, count as nothing to do and give back the
    // given document, whereas an import throws for them.
    if (username.isEmpty() || password.isEmpty()) co_return document;
    // Registered before anything is logged about the server, so that the logger can mask both
    // values from the first line on.
    UrlSanitizer::registerSensitiveValues({username, password});
    const UrlValidationResult validated = UrlSanitizer::normalizeXtreamServerUrl(credentials.serverUrl);
    if (!validated.isValid || !validated.uri) co_return document;
    XtreamEndpoint endpoint =
        _endpointFor(validated, std::move(username), std::move(password), credentials.preferredFormat);

    const std::unique_ptr<net::HttpClient> client = _createHttpClient(token);
    // The failure is held until the client is closed and then leaves with its type unchanged.
    std::exception_ptr failed;
    try {
        QCoro::Task<PlaylistDocumentPtr> completing = _completeSections(
            client.get(), std::move(endpoint), document, fetchMovies, fetchSeries, std::move(onPhase), token);
        PlaylistDocumentPtr completed = co_await completing;
        client->close();
        co_return completed;
    } catch (...) {
        failed = std::current_exception();
    }
    client->close();
    std::rethrow_exception(failed);
}

QCoro::Task<PlaylistDocumentPtr> XtreamClient::_completeSections(net::HttpClient *client, XtreamEndpoint endpoint,
                                                                 PlaylistDocumentPtr document, bool fetchMovies,
                                                                 bool fetchSeries, PhaseCallback onPhase,
                                                                 std::shared_ptr<OperationToken> token) const {
    // `host` refers into `endpoint`, a by-value parameter that lives as long as the coroutine, so
    // it stays valid across the awaits as long as the endpoint is not moved from.
    const QString &host = endpoint.hostSummary;
    const auto report = [&onPhase](ImportPhase phase, const QString &text) {
        if (onPhase) onPhase(phase, text);
    };

    // A document that already knows its account skips the check and goes straight to the sections.
    std::optional<XtreamAccountInfo> account = document->xtreamAccountInfo();
    if (!account) {
        report(ImportPhase::connecting, u"Connecting to "_s + host + u"..."_s);
        std::exception_ptr checkFailure;
        try {
            QCoro::Task<QString> checking =
                _fetchUtf8Body(client, u"Authentication"_s, m_settings.accountCheckTimeout, token, endpoint.apiUri());
            const QString body = co_await checking;
            account = _readAccount(body, host);
        } catch (const OperationCanceledException &) {
            throw;
        } catch (...) {
            checkFailure = std::current_exception();
        }
        // A failed check leaves the account unknown: a stand-in "Active" account would show a failure as
        // a healthy subscription.
        if (checkFailure) {
            // Cancelling closes the client, and the aborted request may arrive here as an ordinary
            // failure, so the token is asked before the failure is logged.
            token->throwIfCanceled();
            m_logger.warning(kLogTag, u"Account check failed while syncing missing sections from "_s + host + u" ("_s +
                                          _summarizeSectionError(checkFailure) +
                                          u"); continuing without account information."_s);
        }
    }

    // Starts from the document's own errors, so a section that is not fetched now keeps the error
    // it had.
    SectionErrors sectionErrors = document->sectionErrors();
    XtreamLibraryInputs inputs;
    // The pointers lead into `inputs`, which therefore must not be moved before the loop is done.
    const struct {
        bool wanted;
        ContentSection section;
        QString phaseText;
        QString *categories;
        QString *streams;
    } steps[] = {
        {fetchMovies, ContentSection::movies, u"Syncing Movies (VOD) catalog from "_s + host + u"..."_s,
         &inputs.vodCategoriesBody, &inputs.vodStreamsBody},
        {fetchSeries, ContentSection::series, u"Syncing Series catalog from "_s + host + u"..."_s,
         &inputs.seriesCategoriesBody, &inputs.seriesBody},
    };
    for (const auto &step : steps) {
        if (!step.wanted) continue;
        token->throwIfCanceled();
        report(ImportPhase::fetchingContent, step.phaseText);
        QCoro::Task<SectionBodies> fetching = _fetchSection(client, endpoint, completionRequest(step.section), token);
        SectionBodies bodies = co_await fetching;
        *step.categories = std::move(bodies.categories);
        *step.streams = std::move(bodies.streams);
        // A success also clears an older error of the same section, even when the list was empty.
        // For example, if movies and series had both failed and only movies are fetched now
        // without an error, just the series entry remains.
        if (bodies.error)
            sectionErrors.insertOrAssign(step.section, *bodies.error);
        else
            sectionErrors = withoutSection(sectionErrors, step.section);
    }

    token->throwIfCanceled();
    report(ImportPhase::processing, u"Indexing Movies & Series from "_s + host + u"..."_s);
    // The account and the section errors are copied into the inputs, not moved, because the merged
    // document below needs them again.
    inputs.accountInfo = account;
    inputs.serverUrl = endpoint.serverUrl;
    inputs.title = document->title();
    inputs.username = endpoint.username;
    inputs.password = endpoint.password;
    inputs.preferredFormat = endpoint.preferredFormat;
    inputs.hostSummary = host;
    inputs.sectionErrors = sectionErrors;
    inputs.monotonicNow = m_settings.monotonicNow;
    inputs.clock = m_settings.clock;
    // `mutable` allows the inputs to be moved out of the capture, which spares a copy of the
    // catalogue texts; the job can therefore run only once.
    auto build = [inputs = std::move(inputs)]() mutable {
        return XtreamLibraryBuilder::buildFullLibraryDocumentSync(std::move(inputs));
    };
    QCoro::Task<PlaylistDocumentPtr> building = async::onWorker(std::move(build));
    const PlaylistDocumentPtr built = co_await building;
    token->throwIfCanceled();
    logIntakeCuts(m_logger, kLogTag, u"Xtream library ("_s + host + u')', built->intakeCuts());

    // A section is replaced only by one that brought items.
    const PlaylistDocument::Fields &given = document->shared();
    const PlaylistDocument::Fields &fresh = built->shared();
    // Being asked for is not enough: with 1,200 movies in the given document and a fetch that
    // yields none, `movieSource` is `given` and the 1,200 stay.
    const PlaylistDocument::Fields &movieSource = fetchMovies && !built->movies().empty() ? fresh : given;
    const PlaylistDocument::Fields &seriesSource = fetchSeries && !built->series().empty() ? fresh : given;
    // The counts are those of the chosen sources, so they can be the old numbers when a fetch
    // brought nothing.
    m_logger.info(kLogTag, u"Synced missing sections from "_s + host + u": "_s +
                               QString::number(movieSource.movies->size()) + u" movies, "_s +
                               QString::number(seriesSource.series->size()) + u" series."_s);

    const std::shared_ptr<const Clock> clock = m_settings.clock ? m_settings.clock : std::make_shared<SystemClock>();
    // A section's list, categories, groups and id tables must come from one source, or an id could
    // lead to an item its list does not hold. The warnings are the new build's alone, while the
    // durations add up: 800 ms before and 300 ms now give 1,100. The fields have to stay in the
    // order of their declaration, as designated initializers require.
    co_return std::make_shared<const PlaylistDocument>(PlaylistDocument::Fields{
        .title = given.title,
        .sourceType = given.sourceType,
        .sanitizedSourceLabel = given.sanitizedSourceLabel,
        .channels = given.channels,
        .channelCategories = given.channelCategories,
        .channelsByCategory = given.channelsByCategory,
        .unclassifiedLiveCount = given.unclassifiedLiveCount,
        .movies = movieSource.movies,
        .movieCategories = movieSource.movieCategories,
        .moviesByCategory = movieSource.moviesByCategory,
        .series = seriesSource.series,
        .seriesCategories = seriesSource.seriesCategories,
        .seriesByCategory = seriesSource.seriesByCategory,
        .parseDurationMs = given.parseDurationMs + fresh.parseDurationMs,
        .malformedLineCount = given.malformedLineCount,
        .duplicateRemovedCount = given.duplicateRemovedCount,
        .warnings = fresh.warnings,
        .sectionErrors = std::make_shared<const SectionErrors>(std::move(sectionErrors)),
        .xtreamAccountInfo = std::move(account),
        .detectedXmltvUrl = given.detectedXmltvUrl,
        .loadedAt = clock->now().toLocal(),
        .channelsById = given.channelsById,
        .moviesById = movieSource.moviesById,
        .seriesById = seriesSource.seriesById,
        .movieIdSet = movieSource.movieIdSet,
        .seriesIdSet = seriesSource.seriesIdSet,
    });
}

} // namespace nimbral
