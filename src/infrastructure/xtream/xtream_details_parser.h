#pragma once

#include "core/json/json.h"
#include "domain/models/series_details.h"
#include "domain/models/series_item.h"
#include "domain/models/vod_details.h"
#include "domain/models/vod_item.h"

#include <QString>

namespace nimbral {

// Reads the Xtream "get_series_info" and "get_vod_info" replies into details records, starting every field
// from the catalogue item. Pure: no log, no redaction, no shared state, so it runs on the calling thread or
// on a background worker with the same result. Only an undecodable reply or one that is not a JSON object
// fails (XtreamException); everything below the top level is read leniently. A reply's reading that
// `stopRequested` stops fails with OperationCanceledException.
class XtreamDetailsParser {
public:
    // `baseAddress` is the normalised server address; `password` and `username` are trimmed.
    static SeriesDetails parseSeriesDetailsResponseSync(QString baseAddress, QString body, QString password,
                                                        SeriesItemPtr series, QString username,
                                                        const json::StopRequested &stopRequested = {});
    static VodDetails parseVodDetailsResponseSync(QString body, VodItemPtr movie,
                                                  const json::StopRequested &stopRequested = {});
};

} // namespace nimbral
