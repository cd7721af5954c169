#pragma once

#include "core/async/operation_token.h"
#include "core/text/intake_cuts.h"
#include "core/time/clock.h"
#include "core/time/instant.h"
#include "domain/models/channel.h"
#include "domain/models/epg_program.h"
#include "domain/models/xtream_credentials.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringView>
#include <chrono>
#include <memory>

namespace nimbral {

class SafeLogger;

struct XtreamShortGuideSettings {
    std::chrono::milliseconds requestTimeout = std::chrono::seconds(12);
    // The cut-off of programmes that ended long ago; null is the system clock.
    std::shared_ptr<const Clock> clock;
};

// The guide of one live channel straight from the Xtream player API: the full table
// ("get_simple_data_table"), else the short guide ("get_short_epg"). Keeps no state between calls besides
// the logger; one HTTP client per call, closed on every exit and by the token's cancellation. Runs on the UI
// thread, parse included. Log entries use the tag "XtreamClient".
class XtreamShortGuide {
public:
    static constexpr int kShortGuideLimit = 24;
    static constexpr qsizetype kMaxPrograms = 250;
    static constexpr std::chrono::hours kEndedCutOff{12};

    // The logger must outlive the guide.
    explicit XtreamShortGuide(SafeLogger &logger, XtreamShortGuideSettings settings = {});

    // Empty, without any request, for a channel that has no Xtream stream id. Fails with XtreamException
    // (invalid server address; the provider's own failure of either request; "EPG Request Failed" when
    // neither request got an answer) or OperationCanceledException.
    QCoro::Task<EpgProgramListPtr> fetchChannelEpg(Channel channel, XtreamCredentials credentials,
                                                   std::shared_ptr<OperationToken> token) const;

    // The programmes of either reply, ascending by start, without those that ended 12 hours before `now` or
    // earlier, without repeats of the same start and title, at most 250. Only an undecodable reply fails
    // (XtreamException); an entry that cannot be read is skipped. Titles and descriptions are cut to their
    // figures of outside_data_bounds.h, counted in `cuts` when given.
    static EpgProgramListPtr parseXtreamEpgResponseSync(QString defaultChannelId, QStringView body, Instant now,
                                                        text::IntakeCuts *cuts = nullptr);

private:
    SafeLogger &m_logger;
    XtreamShortGuideSettings m_settings;
};

} // namespace nimbral
