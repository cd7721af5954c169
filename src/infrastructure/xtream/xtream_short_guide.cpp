/*
 * Fetches one channel's programmes in at most two requests over a single HTTP client and turns
 * either reply into one sorted list. fetchChannelEpg asks for the full table first, and for the
 * short guide when the table failed or left no programme to show. Both replies pass through
 * parseXtreamEpgResponseSync, which decodes, filters, cuts, sorts and drops repeats. Failures are
 * held as exception pointers until the fallback has had its turn and the client is closed, while a
 * cancellation goes straight to the close.
 */
#include "infrastructure/xtream/xtream_short_guide.h"

#include "core/logging/intake_cuts_log.h"
#include "core/logging/safe_logger.h"
#include "core/net/http_client.h"
#include "core/security/url_sanitizer.h"
#include "core/text/bidi_isolate.h"
#include "core/text/outside_data_bounds.h"
#include "core/text/text.h"
#include "domain/models/epg_timestamp_parser.h"
#include "infrastructure/xtream/xtream_client.h"
#include "infrastructure/xtream/xtream_details_reading.h"
#include "infrastructure/xtream/xtream_exception.h"
#include "infrastructure/xtream/xtream_library_builder.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

namespace nimbral {

namespace {

using namespace Qt::StringLiterals;
using json::Json;
using xtream_reading::firstPresent;
using xtream_reading::firstPresentText;
using xtream_reading::memberText;

// The entries of either reply: the list or the values of "epg_listings" (else "data"), or a bare list.
std::vector<const Json *> guideEntries(const Json &reply) {
    // A listing may be an object keyed by position, such as {"0": {...}, "1": {...}}, which gives
    // two entries just as a list of two would. The pointers refer into `reply`, so it must outlive
    // the returned vector.
    const Json *holder = reply.is_object() ? firstPresent(reply, {"epg_listings", "data"}) : &reply;
    std::vector<const Json *> entries;
    // A reply of another shape, such as a bare number, gives no entries and so ends as an empty
    // guide, not as a failure.
    if (holder == nullptr || !(holder->is_array() || holder->is_object())) return entries;
    entries.reserve(holder->size());
    for (const Json &entry : *holder)
        entries.push_back(&entry);
    return entries;
}

// A time member that is not a string reads as absent, like any other member of the wrong type, so one odd
// entry cannot cost the whole guide.
std::optional<QString> timeText(const Json &entry, std::string_view key) {
    const Json *value = json::member(entry, key);
    if (value == nullptr || !value->is_string()) return std::nullopt;
    return json::readText(*value);
}

const Json &epochValue(const Json &entry, std::string_view key) {
    static const Json absent;
    const Json *value = json::member(entry, key);
    return value != nullptr ? *value : absent;
}

QString decodedText(const std::optional<QString> &value) {
    // Trimming follows decoding, so a title that decodes to blanks becomes empty and its entry is
    // dropped by the parser.
    return text::trim(EpgTimestampParser::decodeXtreamEpgText(value));
}

int64_t wholeMillisSinceEpoch(const Instant &instant) {
    // Flooring first leaves a multiple of 1000, so the division has nothing to round. For -1
    // microsecond this gives -1000 and then -1, where dividing directly would truncate to 0.
    return instant.floorMillis().micros() / 1000;
}

// Being an XtreamException, a malformed reply counts in fetchChannelEpg as the provider's own
// failure and reaches the caller instead of the general "EPG Request Failed".
XtreamException invalidGuideResponse() {
    return {u"Invalid EPG Response"_s, u"The server returned malformed JSON for the TV Guide."_s};
}

// An exception_ptr shows its type only when rethrown. `failure` must not be null, since rethrowing
// a null pointer is undefined; callers test an optional failure first.
bool isXtreamFailure(const std::exception_ptr &failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const XtreamException &) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

XtreamShortGuide::XtreamShortGuide(SafeLogger &logger, XtreamShortGuideSettings settings)
    : m_logger(logger), m_settings(std::move(settings)) {}

// Works in two passes: the first builds a programme from each usable entry in reply order, the
// second walks them by start time to drop repeats and apply the limit. The result is never null,
// though it may be empty.
EpgProgramListPtr XtreamShortGuide::parseXtreamEpgResponseSync(QString defaultChannelId, QStringView body, Instant now,
                                                               text::IntakeCuts *cuts) {
    // Gives the cuts somewhere to be counted when the caller passes no counter, so the code below
    // needs no null checks.
    text::IntakeCuts uncounted;
    text::IntakeCuts &counted = cuts ? *cuts : uncounted;
    const Instant cutOff = now.toUtc() - std::chrono::microseconds(kEndedCutOff);
    const json::ParseResult parsed = json::parseLenient(xtream_reading::preparedReplyBody(body));
    if (!parsed.ok()) throw invalidGuideResponse();

    EpgProgramList programs;
    int64_t ordinal = 0;
    // The entries point into `parsed`, which therefore stays alive for the whole loop.
    for (const Json *entry : guideEntries(parsed.value)) {
        if (!entry->is_object()) continue;
        std::optional<QString> endText = timeText(*entry, "end");
        // "stop" gets its turn also when "end" is there but is not a string, because timeText
        // reads that as absent.
        if (!endText) endText = timeText(*entry, "stop");
        const std::optional<EpgTimestampDetails> times = EpgTimestampParser::parseXtreamProgramTimestampsDetailed(
            endText, timeText(*entry, "start"), epochValue(*entry, "start_timestamp"),
            epochValue(*entry, "stop_timestamp"));
        // The comparison is strict: with `now` at 20:00 the cut-off is 08:00, so a programme that
        // ended at 08:00 is dropped and one that ended at 08:01 stays.
        if (!times || !(cutOff < times->endUtc)) continue;
        // Cut before the repeats are compared, so that two programmes that show alike count as one.
        QString title = counted.bounded(decodedText(memberText(*entry, "title")), text::kShownNameLimit);
        if (title.isEmpty()) continue;

        // The text is decoded before it is cut, so the limit applies to what is shown and never
        // splits the encoded form.
        const QString description =
            counted.bounded(decodedText(firstPresentText(*entry, {"description", "desc"})), text::kShownParagraphLimit);
        QString channelId = firstPresentText(*entry, {"channel_id", "epg_id"}).value_or(QString());
        // An empty channel id is treated like a missing one, and the programme then belongs to the
        // channel that was asked for.
        if (channelId.isEmpty()) channelId = defaultChannelId;
        const QString providerId = memberText(*entry, "id").value_or(QString());
        // Counts only entries that passed the checks above. It keeps made-up ids apart when two
        // programmes share a channel and a start.
        ++ordinal;
        // Without a provider id, the first kept entry of channel "news" starting at 1700000000
        // seconds becomes "xtream_epg_news_1700000000000_1". A provider id "77" gives
        // "xtream_epg_77".
        const QString id = providerId.isEmpty() ? u"xtream_epg_"_s + channelId + u'_' +
                                                      QString::number(wholeMillisSinceEpoch(times->startUtc)) + u'_' +
                                                      QString::number(ordinal)
                                                : u"xtream_epg_"_s + providerId;
        programs.emplace_back(EpgProgram::Fields{
            .id = id,
            .channelId = channelId,
            .title = std::move(title),
            .description = description.isEmpty() ? std::nullopt : std::optional<QString>(description),
            .startUtc = times->startUtc,
            .endUtc = times->endUtc,
            .rawStartText = times->rawStartText,
            .rawEndText = times->rawEndText,
            .timestampSourceLabel = times->timestampSourceLabel,
        });
    }

    // The sort is stable, so programmes with the same start keep the reply's order and the earlier
    // of two neighbouring repeats is the one retained.
    std::stable_sort(programs.begin(), programs.end(),
                     [](const EpgProgram &a, const EpgProgram &b) { return a.startUtc() < b.startUtc(); });
    auto retained = std::make_shared<EpgProgramList>();
    for (EpgProgram &program : programs) {
        // Checked after sorting and against what was retained, so repeats use up no places and an
        // overlong reply loses its latest programmes, not its first ones.
        if (static_cast<qsizetype>(retained->size()) >= kMaxPrograms) break;
        if (!retained->empty()) {
            const EpgProgram &last = retained->back();
            if (last.startUtc().sameMoment(program.startUtc()) && last.titleView() == program.titleView()) continue;
        }
        retained->push_back(std::move(program));
    }
    return retained;
}

QCoro::Task<EpgProgramListPtr> XtreamShortGuide::fetchChannelEpg(Channel channel, XtreamCredentials credentials,
                                                                 std::shared_ptr<OperationToken> token) const {
    // A caller without a token gets a fresh one, so the code below can use it without null checks.
    if (!token) token = std::make_shared<OperationToken>(0);
    token->throwIfCanceled();
    const std::optional<QString> found = XtreamLibraryBuilder::extractXtreamStreamId(channel);
    if (!found || found->isEmpty()) co_return std::make_shared<const EpgProgramList>();
    const QString streamId = *found;

    const QString username = text::trim(credentials.username);
    const QString password = text::trim(credentials.password);
    // Done before the request addresses are built from these values and before anything here is
    // logged.
    UrlSanitizer::registerSensitiveValues({username, password});
    const UrlValidationResult validated = UrlSanitizer::normalizeXtreamServerUrl(credentials.serverUrl);
    if (!validated.isValid || !validated.uri) {
        throw XtreamException(u"Invalid Xtream Server URL"_s,
                              u"Cannot fetch channel guide without a valid server URL."_s);
    }
    const Uri server = *validated.uri;
    // Used for entries that name no channel: the channel's tvg id, or the stream id when it has
    // none.
    const QString defaultChannelId = channel.tvgId().value_or(streamId);
    const QString &name = channel.name();
    const std::shared_ptr<const Clock> clock =
        m_settings.clock ? m_settings.clock : std::make_shared<const SystemClock>();

    // Created after the last early return. From here on, both success and failure must reach the
    // close() below.
    const std::unique_ptr<net::HttpClient> client = XtreamClient::_createHttpClient(token);
    EpgProgramListPtr programs;
    std::exception_ptr failed;
    try {
        std::exception_ptr firstFailure;
        try {
            const Uri address = XtreamClient::_buildApiUri(server, username, password, u"get_simple_data_table",
                                                           {{u"stream_id"_s, streamId}});
            QCoro::Task<QString> fetching =
                XtreamClient::_fetchUtf8Body(client.get(), u"Channel EPG ("_s + text::isolateBidi(name) + u')',
                                             m_settings.requestTimeout, token, address);
            const QString body = co_await fetching;
            // The token may have been cancelled during the wait; checking here avoids parsing a
            // reply nobody wants.
            token->throwIfCanceled();
            text::IntakeCuts cuts;
            EpgProgramListPtr table = parseXtreamEpgResponseSync(defaultChannelId, body, clock->now(), &cuts);
            // An empty table is neither a result nor a failure: `programs` stays null, which leads
            // to the short guide, and `firstFailure` stays null too.
            if (!table->empty()) {
                logIntakeCuts(m_logger, XtreamClient::kLogTag, u"Channel EPG ("_s + text::isolateBidi(name) + u')',
                              cuts);
                m_logger.info(XtreamClient::kLogTag, u"Loaded "_s + QString::number(table->size()) +
                                                         u" EPG program(s) via get_simple_data_table for \""_s + name +
                                                         u"\" (stream_id="_s + streamId + u')');
                programs = std::move(table);
            }
        } catch (const OperationCanceledException &) {
            // Must come before the general handler, which would otherwise record the cancellation
            // as a failed table and go on to the short guide.
            throw;
        } catch (...) {
            // Only stored here, because C++ does not allow co_await inside a handler; the second
            // request has to start after this block.
            firstFailure = std::current_exception();
        }

        if (!programs) {
            token->throwIfCanceled();
            try {
                const Uri address = XtreamClient::_buildApiUri(
                    server, username, password, u"get_short_epg",
                    {{u"stream_id"_s, streamId}, {u"limit"_s, QString::number(kShortGuideLimit)}});
                QCoro::Task<QString> fetching =
                    XtreamClient::_fetchUtf8Body(client.get(), u"Short EPG ("_s + text::isolateBidi(name) + u')',
                                                 m_settings.requestTimeout, token, address);
                const QString body = co_await fetching;
                token->throwIfCanceled();
                text::IntakeCuts cuts;
                // Accepted even when empty, as there is no further source. A failure of the table
                // is then forgotten.
                programs = parseXtreamEpgResponseSync(defaultChannelId, body, clock->now(), &cuts);
                logIntakeCuts(m_logger, XtreamClient::kLogTag, u"Short EPG ("_s + text::isolateBidi(name) + u')', cuts);
                m_logger.info(XtreamClient::kLogTag, u"Loaded "_s + QString::number(programs->size()) +
                                                         u" EPG program(s) via get_short_epg for \""_s + name +
                                                         u"\" (stream_id="_s + streamId + u')');
            } catch (const OperationCanceledException &) {
                throw;
            } catch (...) {
                // The provider's own explanation beats a bare network failure, the table's before the short guide's.
                const std::exception_ptr secondFailure = std::current_exception();
                // If the table timed out and the short guide raised an XtreamException, the latter
                // is passed on. If neither is an XtreamException, the summary describes the
                // table's failure, or the short guide's when the table was merely empty.
                if (firstFailure && isXtreamFailure(firstFailure)) std::rethrow_exception(firstFailure);
                if (isXtreamFailure(secondFailure)) std::rethrow_exception(secondFailure);
                throw XtreamException(u"EPG Request Failed"_s, XtreamClient::_summarizeSectionError(
                                                                   firstFailure ? firstFailure : secondFailure));
            }
        }
    } catch (...) {
        // Holds every failure, cancellation included, so that the client is closed in one place
        // before the caller sees it.
        failed = std::current_exception();
    }
    client->close();
    if (failed) std::rethrow_exception(failed);
    // Not null here: one of the two parses has set it, or the rethrow above has already left.
    co_return programs;
}

} // namespace nimbral
