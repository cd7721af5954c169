/*
 * Declares the account interface and the adapter that implements it with three owned clients.
 * Connecting yields a playlist document, and a document can be handed back to have its missing
 * sections fetched, while details and guides are requested for one item at a time. Credentials are
 * an argument of every request, not state of the interface. Each request also takes a shared
 * token, through which the caller can cancel it.
 */
#pragma once

#include "application/services/import_progress.h"
#include "core/async/operation_token.h"
#include "domain/models/channel.h"
#include "domain/models/epg_program.h"
#include "domain/models/playlist_document.h"
#include "domain/models/series_details.h"
#include "domain/models/series_item.h"
#include "domain/models/vod_details.h"
#include "domain/models/vod_item.h"
#include "domain/models/xtream_credentials.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <memory>

namespace nimbral {

// Declared only, so that users of this header do not pull in the client headers. The unique_ptr
// members accept incomplete types as long as the adapter's constructor and destructor are defined
// where the types are complete.
class SafeLogger;
class XtreamClient;
class XtreamDetailsClient;
class XtreamShortGuide;

// An Xtream Codes account as the controller uses it: the whole library, the completion of missing
// sections, the details of one movie or series and the guide of one channel. Failures are
// XtreamException, transport failures, or OperationCanceledException for a cancelled token.
class XtreamService {
public:
    virtual ~XtreamService() = default;
    // The arguments are values, not references, since the task may still be suspended after the
    // caller's own variables have gone.
    virtual QCoro::Task<PlaylistDocumentPtr> connectAndLoadLibrary(XtreamCredentials credentials, QString title,
                                                                   ImportProgress onProgress,
                                                                   std::shared_ptr<OperationToken> token) = 0;
    // The two flags stand side by side as bools, so their order matters: true, false asks for the
    // movies alone.
    virtual QCoro::Task<PlaylistDocumentPtr> fetchMissingCatalogSections(PlaylistDocumentPtr document, bool fetchMovies,
                                                                         bool fetchSeries, ImportProgress onProgress,
                                                                         XtreamCredentials credentials,
                                                                         std::shared_ptr<OperationToken> token) = 0;
    virtual QCoro::Task<VodDetails> fetchVodDetails(XtreamCredentials credentials, VodItemPtr movie,
                                                    std::shared_ptr<OperationToken> token) = 0;
    virtual QCoro::Task<SeriesDetails> fetchSeriesDetails(XtreamCredentials credentials, SeriesItemPtr series,
                                                          std::shared_ptr<OperationToken> token) = 0;
    // The channel must not be null, because the adapter dereferences it.
    virtual QCoro::Task<EpgProgramListPtr> fetchChannelEpg(ChannelPtr channel, XtreamCredentials credentials,
                                                           std::shared_ptr<OperationToken> token) = 0;
};

// The landed clients, each made with the logger, which must outlive the adapter.
class XtreamServiceAdapter final : public XtreamService {
public:
    // Builds all three clients at once, so no request has to create one; explicit keeps a logger
    // from turning silently into an adapter.
    explicit XtreamServiceAdapter(SafeLogger &logger);
    ~XtreamServiceAdapter() override;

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

private:
    // Owned by the adapter alone and destroyed with it, in reverse order; the adapter does not
    // wait for tasks the clients have returned.
    std::unique_ptr<XtreamClient> m_client;
    std::unique_ptr<XtreamDetailsClient> m_details;
    std::unique_ptr<XtreamShortGuide> m_shortGuide;
};

} // namespace nimbral
