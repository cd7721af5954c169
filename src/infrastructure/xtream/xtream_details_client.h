#pragma once

#include "core/async/operation_token.h"
#include "domain/models/series_details.h"
#include "domain/models/series_item.h"
#include "domain/models/vod_details.h"
#include "domain/models/vod_item.h"
#include "domain/models/xtream_credentials.h"

#include <QCoro/QCoroTask>
#include <QStringView>
#include <QThreadPool>
#include <chrono>
#include <memory>

namespace nimbral {

class SafeLogger;

struct XtreamDetailsSettings {
    std::chrono::milliseconds requestTimeout = std::chrono::seconds(15);
};

// Fetches the details of one Xtream series ("get_series_info", with its seasons and episodes) or movie
// ("get_vod_info"). Keeps no state between calls besides the logger; each call has an HTTP client of its
// own, closed on every exit and by the token's cancellation. Runs on the UI thread; only the parse of a
// long reply goes to a background worker. Log entries use the tag "XtreamClient".
class XtreamDetailsClient {
public:
    // Replies longer than this many UTF-16 code units are parsed on a worker: below it, starting one costs
    // more than the parse.
    static constexpr qsizetype kWorkerParseThresholdUnits = 8192;
    static bool parsesOnWorker(QStringView body) { return body.size() > kWorkerParseThresholdUnits; }
    // The worker those replies are parsed on: one thread of their own, so that a reply a stranger wrote, however
    // long it takes, never holds the global pool's workers, which imports and artwork decodes share. A parse
    // whose token is cancelled stops, and frees the thread for the next.
    static QThreadPool &parseThread();

    // The logger must outlive the client.
    explicit XtreamDetailsClient(SafeLogger &logger, XtreamDetailsSettings settings = {});

    // Both fail with XtreamException (invalid server address, HTTP status, empty or undecodable reply),
    // the HTTP client's transport failures, or OperationCanceledException.
    QCoro::Task<SeriesDetails> fetchSeriesDetails(XtreamCredentials credentials, SeriesItemPtr series,
                                                  std::shared_ptr<OperationToken> token) const;
    QCoro::Task<VodDetails> fetchVodDetails(XtreamCredentials credentials, VodItemPtr movie,
                                            std::shared_ptr<OperationToken> token) const;

private:
    SafeLogger &m_logger;
    XtreamDetailsSettings m_settings;
};

} // namespace nimbral
