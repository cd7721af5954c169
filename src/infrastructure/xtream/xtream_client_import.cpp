/*
 * Imports a whole Xtream account and supplies the section fetching, with its retries, that the
 * completion of a document uses as well. connectAndLoadLibrary checks the input and owns the
 * client. _importLibrary checks the account, then lets _fetchSection download live TV, movies and
 * series in turn, and hands the collected texts to a worker that builds the document. A failed
 * section is recorded and the import goes on, unless all three fail. What does escape passes
 * through _rethrowImportFailure, which logs it and turns network failures into titled messages.
 * The token is tested between the steps, because an aborted request can look like an ordinary
 * failure.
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

namespace failure {

XtreamException usernameRequired() {
    return {u"Username Required"_s, u"Please enter your Xtream Codes username."_s};
}

XtreamException passwordRequired() {
    return {u"Password Required"_s, u"Please enter your Xtream Codes password."_s};
}

// The validator's own explanation is preferred; the general hint is used only when it gave none.
XtreamException invalidServerUrl(const std::optional<QString> &message) {
    return {u"Invalid Server URL"_s,
            message.value_or(u"Enter a valid Xtream server URL (e.g. http://your-provider.example:8080)."_s)};
}

// Thrown when a section's retry still brings an empty list although categories exist. With "VOD
// streams" and 12, the message says that the server advertised 12 categories for VOD streams but
// returned 0 items.
XtreamException incompleteResponse(const QString &label, qint64 categoryCount) {
    return {u"Incomplete "_s + label + u" Response"_s, u"The server advertised "_s + QString::number(categoryCount) +
                                                           u" categories for "_s + label + u" but returned 0 items."_s};
}

// Quotes only one of the three errors, the one recorded first.
XtreamException allSectionsFailed(const QString &host, const QString &firstError) {
    return {u"Failed to Fetch Xtream Content"_s, u"Authenticated with "_s + host +
                                                     u", but Live TV, Movies, and Series endpoints all failed ("_s +
                                                     firstError + u")."_s};
}

} // namespace failure

// The category warnings say that the fetch continues, because _fetchSection still asks for the
// items after a failed category request.
XtreamClient::SectionRequest importRequest(ContentSection section) {
    if (section == ContentSection::liveTv)
        return XtreamClient::SectionRequest::of(section, u"Live TV categories fetch failed (continuing to streams): "_s,
                                                u"Live TV fetch failed: "_s);
    if (section == ContentSection::movies)
        return XtreamClient::SectionRequest::of(section,
                                                u"Movies (VOD) categories fetch failed (continuing to streams): "_s,
                                                u"Movies (VOD) fetch failed: "_s);
    return XtreamClient::SectionRequest::of(ContentSection::series,
                                            u"Series categories fetch failed (continuing to catalog): "_s,
                                            u"Series fetch failed: "_s);
}

} // namespace

// The labels name the request in messages and log lines, and the actions are what goes into the
// address. The warnings come from the caller and must end in a separator, since the failure's
// summary is appended directly.
XtreamClient::SectionRequest XtreamClient::SectionRequest::of(ContentSection section, QString categoriesWarning,
                                                              QString streamsWarning) {
    SectionRequest request;
    request.section = section;
    request.categoriesWarning = std::move(categoriesWarning);
    request.streamsWarning = std::move(streamsWarning);
    switch (section) {
    case ContentSection::liveTv:
        request.categoriesLabel = u"Live TV categories"_s;
        request.categoriesAction = u"get_live_categories"_s;
        request.streamsLabel = u"Live TV streams"_s;
        request.streamsAction = u"get_live_streams"_s;
        break;
    case ContentSection::movies:
        request.categoriesLabel = u"VOD categories"_s;
        request.categoriesAction = u"get_vod_categories"_s;
        request.streamsLabel = u"VOD streams"_s;
        request.streamsAction = u"get_vod_streams"_s;
        break;
    case ContentSection::series:
        request.categoriesLabel = u"Series categories"_s;
        request.categoriesAction = u"get_series_categories"_s;
        request.streamsLabel = u"Series catalog"_s;
        request.streamsAction = u"get_series"_s;
        break;
    // Callers must not pass the guide: its labels and actions would stay empty, and an empty
    // action addresses the account check.
    case ContentSection::tvGuide: Q_ASSERT_X(false, "SectionRequest::of", "the guide has no catalogue requests"); break;
    }
    return request;
}

// Retries once after any failure except cancellation. An empty category list is a normal result
// here and is not requested again.
QCoro::Task<QString> XtreamClient::_fetchCategoriesWithRetry(net::HttpClient *client, QString label,
                                                             std::shared_ptr<OperationToken> token, Uri address) const {
    std::exception_ptr firstFailure;
    try {
        QCoro::Task<QString> fetching = _fetchUtf8Body(client, label, m_settings.catalogTimeout, token, address);
        co_return co_await fetching;
    } catch (const OperationCanceledException &) {
        throw;
    } catch (...) {
        firstFailure = std::current_exception();
    }
    // Tested before and after the pause, so that a cancellation during the wait does not start
    // another request.
    token->throwIfCanceled();
    QCoro::Task<> pausing = _pause(m_settings.categoryRetryPause);
    co_await pausing;
    token->throwIfCanceled();

    // The retry gets a client of its own, so it does not depend on a connection that may have
    // broken. The given client stays open, since the caller owns it and goes on using it.
    const std::unique_ptr<net::HttpClient> fresh = _createHttpClient(token);
    try {
        QCoro::Task<QString> retrying =
            _fetchUtf8Body(fresh.get(), label + u" (retry)"_s, m_settings.catalogTimeout, token, address);
        QString body = co_await retrying;
        fresh->close();
        co_return body;
    } catch (const OperationCanceledException &) {
        // Every way out of the retry closes the fresh client: success, cancellation and, below the
        // handlers, failure.
        fresh->close();
        throw;
    } catch (...) {
        // The first failure says more about the server than the retry's.
    }
    fresh->close();
    std::rethrow_exception(firstFailure);
}

// Retries once for either of two reasons: the request failed, or it brought an empty list although
// the section has categories. With 12 categories and "[]", the list is requested again, and a
// second "[]" ends in incompleteResponse. With 0 categories, the first "[]" is accepted at once.
QCoro::Task<QString> XtreamClient::_fetchCatalogStreamsWithRetry(qint64 categoryCount, net::HttpClient *client,
                                                                 QString label, std::shared_ptr<OperationToken> token,
                                                                 Uri address) const {
    std::exception_ptr firstFailure;
    try {
        QCoro::Task<QString> fetching = _fetchUtf8Body(client, label, m_settings.catalogTimeout, token, address);
        QString body = co_await fetching;
        // The test returns true for an empty list, so a body with items, or one too long to test,
        // is returned here.
        if (!_validateCatalogPayloadSummary(body, label) || categoryCount == 0) co_return body;
    } catch (const OperationCanceledException &) {
        throw;
    } catch (...) {
        firstFailure = std::current_exception();
    }
    // No stored failure means that the request succeeded but its list was empty, so the two cases
    // are logged differently.
    if (firstFailure) {
        m_logger.warning(kLogTag, label + u" failed on first attempt ("_s + _summarizeSectionError(firstFailure) +
                                      u"); retrying with a fresh connection..."_s);
    } else {
        m_logger.warning(kLogTag, label + u" returned 0 items despite "_s + QString::number(categoryCount) +
                                      u" categories; retrying with a fresh connection..."_s);
    }
    token->throwIfCanceled();
    QCoro::Task<> pausing = _pause(m_settings.streamRetryPause);
    co_await pausing;
    token->throwIfCanceled();

    const std::unique_ptr<net::HttpClient> fresh = _createHttpClient(token);
    std::exception_ptr retryFailure;
    try {
        QCoro::Task<QString> retrying =
            _fetchUtf8Body(fresh.get(), label + u" (retry)"_s, m_settings.catalogTimeout, token, address);
        QString body = co_await retrying;
        // This exception is caught by the last handler of the same try block, so the fresh client
        // is closed on the common path below before the failure leaves.
        if (_validateCatalogPayloadSummary(body, label) && categoryCount >= 1)
            throw failure::incompleteResponse(label, categoryCount);
        fresh->close();
        co_return body;
    } catch (const OperationCanceledException &) {
        fresh->close();
        throw;
    } catch (...) {
        retryFailure = std::current_exception();
    }
    fresh->close();
    // The first failure wins when there was one: a time-out followed by HTTP 503 reports the
    // time-out. If the first reply was merely empty, the retry's failure is reported, so "[]"
    // followed by 503 gives the 503.
    std::rethrow_exception(firstFailure ? firstFailure : retryFailure);
}

QCoro::Task<XtreamClient::SectionBodies> XtreamClient::_fetchSection(net::HttpClient *client, XtreamEndpoint endpoint,
                                                                     SectionRequest request,
                                                                     std::shared_ptr<OperationToken> token) const {
    // Both texts start as "[]", so a failed request leaves a valid empty list for the code that
    // parses them.
    SectionBodies bodies;
    std::exception_ptr failed;
    try {
        QCoro::Task<QString> categories = _fetchCategoriesWithRetry(client, request.categoriesLabel, token,
                                                                    endpoint.apiUri(request.categoriesAction));
        bodies.categories = co_await categories;
    } catch (const OperationCanceledException &) {
        throw;
    } catch (...) {
        failed = std::current_exception();
    }
    // A failed category request is only logged. It does not become the section's error, because
    // the items can still be loaded without category names.
    if (failed) m_logger.warning(kLogTag, request.categoriesWarning + _summarizeSectionError(failed));
    // After a failed category request this counts the entries of "[]", which is 0, so an empty
    // item list is then accepted without a retry.
    const auto categoryCount = static_cast<qint64>(_parseCategoriesMap(bodies.categories).size());
    token->throwIfCanceled();

    // Must be reset, or a failure of the categories would be taken below for a failure of the item
    // list.
    failed = nullptr;
    try {
        QCoro::Task<QString> streams = _fetchCatalogStreamsWithRetry(categoryCount, client, request.streamsLabel, token,
                                                                     endpoint.apiUri(request.streamsAction));
        bodies.streams = co_await streams;
    } catch (const OperationCanceledException &) {
        throw;
    } catch (...) {
        failed = std::current_exception();
    }
    if (failed) {
        // Summarised once, so that the stored section error and the log line carry the same text.
        const QString summary = _summarizeSectionError(failed);
        bodies.error = summary;
        m_logger.warning(kLogTag, request.streamsWarning + summary);
    }
    // A request aborted by cancellation can arrive as an ordinary failure; it must not become a section error.
    token->throwIfCanceled();
    co_return bodies;
}

QCoro::Task<PlaylistDocumentPtr> XtreamClient::connectAndLoadLibrary(XtreamCredentials credentials, QString title,
                                                                     PhaseCallback onPhase,
                                                                     std::shared_ptr<OperationToken> token) const {
    // As the token is tested throughout the import, a caller that passes none gets a private one.
    if (!token) token = std::make_shared<OperationToken>(0);
    token->throwIfCanceled();
    // The input is checked in the order user name, password, address, and the first problem is the
    // one reported. These checks lie outside the try block below, so their exceptions go to the
    // caller without passing _rethrowImportFailure. White space alone counts as missing, because
    // the values are trimmed first.
    QString username = text::trim(credentials.username);
    if (username.isEmpty()) throw failure::usernameRequired();
    QString password = text::trim(credentials.password);
    if (password.isEmpty()) throw failure::passwordRequired();
    // Has to come before the log lines below, so that the logger already knows what to mask.
    UrlSanitizer::registerSensitiveValues({username, password});

    const UrlValidationResult validated = UrlSanitizer::normalizeXtreamServerUrl(credentials.serverUrl);
    if (!validated.isValid || !validated.uri) throw failure::invalidServerUrl(validated.errorMessage);
    // The import gets a copy of the endpoint, because _rethrowImportFailure needs the host and
    // port after a failure.
    const XtreamEndpoint endpoint =
        _endpointFor(validated, std::move(username), std::move(password), credentials.preferredFormat);
    m_logger.info(kLogTag, u"Connecting to Xtream Codes server at "_s + endpoint.hostSummary + u" (format: "_s +
                               xtreamStreamFormatExtension(endpoint.preferredFormat) + u')');

    const std::unique_ptr<net::HttpClient> client = _createHttpClient(token);
    std::exception_ptr failed;
    try {
        QCoro::Task<PlaylistDocumentPtr> importing =
            _importLibrary(client.get(), endpoint, std::move(title), std::move(onPhase), token);
        PlaylistDocumentPtr document = co_await importing;
        client->close();
        co_return document;
    } catch (...) {
        // Only stored here, so that the client is closed before the failure is logged and
        // translated.
        failed = std::current_exception();
    }
    client->close();
    // Does not return, so the coroutine cannot run off its end without a result.
    _rethrowImportFailure(failed, endpoint, token);
}

QCoro::Task<PlaylistDocumentPtr> XtreamClient::_importLibrary(net::HttpClient *client, XtreamEndpoint endpoint,
                                                              QString title, PhaseCallback onPhase,
                                                              std::shared_ptr<OperationToken> token) const {
    // A reference into the by-value `endpoint`, which the coroutine keeps until it ends.
    const QString &host = endpoint.hostSummary;
    const auto report = [&onPhase](ImportPhase phase, const QString &text) {
        if (onPhase) onPhase(phase, text);
    };

    report(ImportPhase::connecting, u"Connecting — Validating Xtream account at "_s + host + u"..."_s);
    // This request has no retry and its failure is not recorded as a section error: a refused
    // login or an unreachable server ends the import before any catalogue is requested.
    QCoro::Task<QString> checking =
        _fetchUtf8Body(client, u"Authentication"_s, m_settings.accountCheckTimeout, token, endpoint.apiUri());
    const QString accountBody = co_await checking;
    XtreamAccountInfo account = _readAccount(accountBody, host);
    m_logger.info(kLogTag, u"Authenticated with "_s + host + u": status="_s + account.status() + u", formats="_s +
                               account.allowedOutputFormats().join(u','));

    XtreamLibraryInputs inputs;
    // Ties each section to the two members of `inputs` that receive its texts. Because the table
    // holds pointers, `inputs` must stay in place until the loop has finished.
    const struct {
        ContentSection section;
        QString phaseText;
        QString *categories;
        QString *streams;
    } steps[] = {
        {ContentSection::liveTv, u"Fetching Content (1/3) — Downloading Live TV categories & channels..."_s,
         &inputs.liveCategoriesBody, &inputs.liveStreamsBody},
        {ContentSection::movies, u"Fetching Content (2/3) — Downloading Movies (VOD) catalog..."_s,
         &inputs.vodCategoriesBody, &inputs.vodStreamsBody},
        {ContentSection::series, u"Fetching Content (3/3) — Downloading Series catalog..."_s,
         &inputs.seriesCategoriesBody, &inputs.seriesBody},
    };
    for (const auto &step : steps) {
        token->throwIfCanceled();
        report(ImportPhase::fetchingContent, step.phaseText);
        // Each section is awaited before the next one starts, so the shared client serves one
        // section at a time and the progress texts appear in the order 1/3, 2/3, 3/3.
        QCoro::Task<SectionBodies> fetching = _fetchSection(client, endpoint, importRequest(step.section), token);
        SectionBodies bodies = co_await fetching;
        *step.categories = std::move(bodies.categories);
        *step.streams = std::move(bodies.streams);
        if (bodies.error) inputs.sectionErrors.insertOrAssign(step.section, *bodies.error);
    }
    // Each step can add at most one entry, under its own section, so a size of 3 means that none
    // succeeded. With one or two failures the import continues, and the errors travel with the
    // inputs. The entry quoted is live TV's, the first section fetched.
    if (inputs.sectionErrors.size() == 3)
        throw failure::allSectionsFailed(host, inputs.sectionErrors.entries().front().second);

    token->throwIfCanceled();
    report(ImportPhase::processing, u"Processing — Indexing Live TV, Movies & Series on a background worker..."_s);
    // Moved only now, since the log line after the check still reads the account.
    inputs.accountInfo = std::move(account);
    inputs.serverUrl = endpoint.serverUrl;
    inputs.title = std::move(title);
    inputs.username = endpoint.username;
    inputs.password = endpoint.password;
    inputs.preferredFormat = endpoint.preferredFormat;
    inputs.hostSummary = host;
    inputs.monotonicNow = m_settings.monotonicNow;
    inputs.clock = m_settings.clock;
    // The job owns all its inputs, so the worker shares no data with this coroutine. Moving them
    // out of the capture spares a copy of texts that can be very large.
    auto build = [inputs = std::move(inputs)]() mutable {
        return XtreamLibraryBuilder::buildFullLibraryDocumentSync(std::move(inputs));
    };
    QCoro::Task<PlaylistDocumentPtr> building = async::onWorker(std::move(build));
    PlaylistDocumentPtr document = co_await building;
    // A cancellation during the build takes effect here: the finished document is dropped and no
    // success is logged.
    token->throwIfCanceled();
    logIntakeCuts(m_logger, kLogTag, u"Xtream library ("_s + host + u')', document->intakeCuts());
    m_logger.info(kLogTag, u"Loaded Xtream library from "_s + host + u": "_s +
                               QString::number(document->channels().size()) + u" live channels, "_s +
                               QString::number(document->movies().size()) + u" movies, "_s +
                               QString::number(document->series().size()) + u" series in "_s +
                               QString::number(document->parseDurationMs()) + u" ms."_s);
    co_return document;
}

// Sorts the failure by rethrowing it inside a try block, so `failure` must not be null.
// Cancellation and XtreamException are logged and go on unchanged, and transport failures become
// an XtreamException. Other types, such as a failure of the build, match no handler and pass
// through without a log line.
void XtreamClient::_rethrowImportFailure(std::exception_ptr failure, const XtreamEndpoint &endpoint,
                                         const std::shared_ptr<OperationToken> &token) const {
    const QString &host = endpoint.hostSummary;
    const QString serverHost = endpoint.server.encodedHost();
    try {
        std::rethrow_exception(failure);
    } catch (const OperationCanceledException &) {
        m_logger.info(kLogTag, u"Canceled Xtream connection to "_s + host + u'.');
        throw;
    } catch (const XtreamException &e) {
        m_logger.warning(kLogTag, u"Xtream error on "_s + host + u": "_s + e.title() + u" — "_s + e.message());
        throw;
    } catch (const net::HttpTransportException &e) {
        switch (e.kind()) {
        case net::HttpFailureKind::Timeout:
            m_logger.warning(kLogTag, u"Connection timed out talking to Xtream server "_s + host + u'.');
            throw XtreamException(u"Xtream Server Timed Out"_s,
                                  u"The server at "_s + serverHost +
                                      u" did not respond in time. Verify the server URL, port, and your network "
                                      u"connection."_s);
        case net::HttpFailureKind::Socket: {
            // Redacted once and used twice, for the log and for the detail kept in the exception.
            const QString detail = SafeLogger::sanitizeText(e.detail());
            m_logger.warning(kLogTag, u"Network failure connecting to "_s + host + u": "_s + detail);
            // The port is shown only if the address has one: with 8080 the message names the host
            // followed by ":8080", otherwise the host alone.
            const std::optional<int> port = endpoint.server.port();
            throw XtreamException(u"Cannot Reach Xtream Server"_s,
                                  u"Could not connect to "_s + serverHost +
                                      (port ? u':' + QString::number(*port) : QString()) +
                                      u". Check the Server URL, port number, or your internet connection."_s,
                                  detail);
        }
        case net::HttpFailureKind::Tls: {
            const QString detail = SafeLogger::sanitizeText(e.detail());
            m_logger.warning(kLogTag, u"TLS handshake failed on "_s + host + u": "_s + detail);
            throw XtreamException(u"TLS Certificate Error"_s,
                                  u"The server presented an invalid TLS certificate. If your provider uses plain HTTP "
                                  u"on a custom port (e.g. :8080), use http:// instead of https://."_s,
                                  detail);
        }
        // These kinds have no message of their own; leaving the switch takes them to the general
        // handling below.
        case net::HttpFailureKind::Other:
        case net::HttpFailureKind::Malformed:
        case net::HttpFailureKind::Canceled: break;
        }
        // Cancelling closes the client, which can end the running request as one of these kinds.
        // The token is asked first, so that a user who cancelled is not shown a connection error.
        if (token->isCanceled()) throw OperationCanceledException();
        throw XtreamException(u"Xtream HTTP Connection Error"_s,
                              u"Failed to communicate with "_s + host + u". Verify the server URL and port."_s,
                              SafeLogger::sanitizeText(e.detail()));
    }
}

} // namespace nimbral
