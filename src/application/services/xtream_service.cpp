/*
 * Splits the account's work over three clients built with one logger: the first loads the library
 * and fills in missing sections, the second fetches movie and series details, the third the guide
 * of a channel. The adapter passes nothing from one client to another, so credentials come with
 * each call. Each method returns the client's own task without awaiting it, so results and
 * failures reach the caller unchanged.
 */
#include "application/services/xtream_service.h"

#include "infrastructure/xtream/xtream_client.h"
#include "infrastructure/xtream/xtream_details_client.h"
#include "infrastructure/xtream/xtream_short_guide.h"

namespace nimbral {

XtreamServiceAdapter::XtreamServiceAdapter(SafeLogger &logger)
    : m_client(std::make_unique<XtreamClient>(logger)), m_details(std::make_unique<XtreamDetailsClient>(logger)),
      m_shortGuide(std::make_unique<XtreamShortGuide>(logger)) {}

// Defaulted here, where the three client types are complete; with only the header's declarations
// unique_ptr could not delete them.
XtreamServiceAdapter::~XtreamServiceAdapter() = default;

QCoro::Task<PlaylistDocumentPtr> XtreamServiceAdapter::connectAndLoadLibrary(XtreamCredentials credentials,
                                                                             QString title, ImportProgress onProgress,
                                                                             std::shared_ptr<OperationToken> token) {
    return m_client->connectAndLoadLibrary(std::move(credentials), std::move(title), std::move(onProgress),
                                           std::move(token));
}

QCoro::Task<PlaylistDocumentPtr>
XtreamServiceAdapter::fetchMissingCatalogSections(PlaylistDocumentPtr document, bool fetchMovies, bool fetchSeries,
                                                  ImportProgress onProgress, XtreamCredentials credentials,
                                                  std::shared_ptr<OperationToken> token) {
    // The two flags go on in the order movies, series; both are bool, so a swap would still
    // compile.
    return m_client->fetchMissingCatalogSections(std::move(document), fetchMovies, fetchSeries, std::move(onProgress),
                                                 std::move(credentials), std::move(token));
}

QCoro::Task<VodDetails> XtreamServiceAdapter::fetchVodDetails(XtreamCredentials credentials, VodItemPtr movie,
                                                              std::shared_ptr<OperationToken> token) {
    return m_details->fetchVodDetails(std::move(credentials), std::move(movie), std::move(token));
}

QCoro::Task<SeriesDetails> XtreamServiceAdapter::fetchSeriesDetails(XtreamCredentials credentials, SeriesItemPtr series,
                                                                    std::shared_ptr<OperationToken> token) {
    return m_details->fetchSeriesDetails(std::move(credentials), std::move(series), std::move(token));
}

QCoro::Task<EpgProgramListPtr> XtreamServiceAdapter::fetchChannelEpg(ChannelPtr channel, XtreamCredentials credentials,
                                                                     std::shared_ptr<OperationToken> token) {
    // The channel is dereferenced before the guide client is called, so it must not be null; the
    // movie and series above go on as pointers.
    return m_shortGuide->fetchChannelEpg(*channel, std::move(credentials), std::move(token));
}

} // namespace nimbral
