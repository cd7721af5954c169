/*
 * Writes the plain text diagnostics report: source, playback, guide data and the event log. The
 * report reads the controller's current state and changes none of it. Every line goes through
 * `ReportText`, which redacts and escapes it, so values are joined into a line first and treated
 * as a whole. Where a value has several sources, a loaded schedule's answer usually comes before
 * the controller's own. A last pass over the whole text ends the report.
 */
#include "application/player_controller.h"
#include "core/app_version.h"
#include "core/logging/safe_logger.h"
#include "core/security/url_sanitizer.h"
#include "core/text/control_escape.h"
#include "core/text/number_text.h"
#include "core/text/text.h"
#include "domain/models/epg_timestamp_parser.h"
#include "infrastructure/xtream/xtream_library_builder.h"

namespace nimbral {

using namespace Qt::StringLiterals;

namespace {

const QString kNotAvailable = u"N/A"_s;
const QString kBullet = u" \u2022 "_s;

// Collects the report line by line; every line ends in a line break. Each line is redacted as it was
// written and only then escaped, as a log entry is: names, identifiers and messages from outside cannot start
// a line of their own, and redaction never reads an escape as part of an address before it.
class ReportText {
public:
    // Returns itself so that calls can be chained; without an argument it adds an empty line.
    ReportText &line(const QString &text = {}) {
        m_text += text::escapeControls(redactedKeepingEnds(text::dropBalancedIsolates(text)));
        m_text += u'\n';
        return *this;
    }
    // The whole text once more, for registered values only: an escape may spell one that the lines did not
    // hold as written. The address and key patterns already ran on every line.
    QString finished() const { return text::trim(UrlSanitizer::redactRegisteredValues(m_text)); }

private:
    // Redaction trims; white space at a line's ends is the line's own and is kept (and escaped).
    static QString redactedKeepingEnds(QStringView line) {
        // For "  abc " the range is 2 to 5: "abc" is redacted and the spaces are put back around
        // it. In a line of white space only, `start` reaches the end and the redacted part is
        // empty.
        qsizetype start = 0;
        qsizetype end = line.size();
        while (start < end && text::isTrimSpace(line[start].unicode()))
            ++start;
        while (end > start && text::isTrimSpace(line[end - 1].unicode()))
            --end;
        return line.first(start).toString() + SafeLogger::sanitizeText(line.sliced(start, end - start)) +
               line.sliced(end).toString();
    }

    QString m_text;
};

// The mode "no" reads "no (Software)"; any other non-empty mode is marked as hardware decoding.
QString decoderText(const std::optional<QString> &hwdecMode) {
    if (!hwdecMode || hwdecMode->isEmpty()) return kNotAvailable;
    return *hwdecMode + (*hwdecMode == u"no" ? u" (Software)"_s : u" (HW Active)"_s);
}

// An unknown rate reads "N/A", which keeps it apart from a measured zero.
QString framesPerSecondText(const std::optional<double> &fps) {
    return fps ? text::fixed(*fps, 2) + u" fps"_s : kNotAvailable;
}

QString countText(int64_t count) {
    return QString::number(static_cast<qint64>(count));
}

// Values the player did not report get a fixed text instead of a zero. The cache length is cut to
// whole seconds, so 2900 ms reads "2s". The address is sanitized here once more, although the
// snapshot already names it as such.
void appendPlaybackTelemetry(ReportText &report, const PlaybackSnapshot &playback) {
    const QString &streamUrl = playback.sanitizedStreamUrl();
    report.line(u"--- Playback Telemetry ---"_s)
        .line(u"Status: "_s + text::toUpper(enumName(playback.status())))
        .line(u"Resolution: "_s + playback.resolutionLabel().value_or(kNotAvailable))
        .line(u"Video Codec: "_s + playback.videoCodec().value_or(kNotAvailable))
        .line(u"Active Decoder: "_s + decoderText(playback.hwdecMode()))
        .line(u"hwdec Config: "_s + playback.hwdecConfig().value_or(u"auto-safe"_s))
        .line(u"Pixel Format: "_s + playback.pixelFormat().value_or(kNotAvailable))
        .line(u"Source FPS: "_s + framesPerSecondText(playback.sourceFps()))
        .line(u"Filter FPS: "_s + framesPerSecondText(playback.decodedFps()))
        .line(u"OS Display Refresh: N/A"_s)
        .line(u"VO Dropped Frames: "_s + countText(playback.droppedFrames()))
        .line(u"Decoder Dropped Frames: "_s + countText(playback.decoderDroppedFrames()))
        .line(u"VO Delayed Frames: "_s + countText(playback.voDelayedFrames()))
        .line(u"Mistimed Frames: "_s +
              (playback.mistimedFrames() ? countText(*playback.mistimedFrames()) : u"Unavailable (video-sync=audio)"_s))
        .line(u"Buffering Events: "_s + countText(playback.bufferingEvents()))
        .line(u"Demuxer Cache: "_s +
              countText(std::chrono::duration_cast<std::chrono::seconds>(playback.buffer()).count()) + u's')
        .line(u"Retry Counter: "_s + countText(playback.retryAttempt()) + u" / "_s + countText(playback.maxRetries()))
        .line(u"Sanitized Stream URL: "_s + (streamUrl.isEmpty() ? u"None"_s : UrlSanitizer::sanitize(streamUrl)));
}

QString matchMethodText(EpgMatchMethod method) {
    switch (method) {
    case EpgMatchMethod::none: return u"Unmapped"_s;
    case EpgMatchMethod::xtreamStreamId: return u"Automatic (Xtream stream_id)"_s;
    case EpgMatchMethod::tvgIdExact: return u"Automatic (Exact tvg-id)"_s;
    case EpgMatchMethod::manualMapping: return u"Manual override"_s;
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new method lacks its case.
    return u"Unmapped"_s;
}

// Gives the same times in three forms: as the guide supplied them, in UTC and in local time.
// Without a source label the raw part is marked "UTC".
QString programTimestampsText(const std::optional<EpgProgram> &program) {
    if (!program) return u"Raw: No program selected | UTC: N/A | Local: N/A"_s;
    const QString raw = program->rawStartText().value_or(kNotAvailable) + u" -> "_s +
                        program->rawEndText().value_or(kNotAvailable) + u" ("_s +
                        program->timestampSourceLabel().value_or(u"UTC"_s) + u')';
    const QString utc = program->startUtc().toIso() + u" -> "_s + program->endUtc().toIso();
    return u"Raw: "_s + raw + u" | UTC: "_s + utc + u" | Local: "_s +
           EpgTimestampParser::formatLocalDateTimeRange(program->startUtc(), program->endUtc());
}

} // namespace

QString PlayerController::buildRedactedDiagnosticsReport() const {
    // Read once, so the report's time, the programme now playing and the computer's UTC offset all
    // refer to the same instant.
    const Instant now = m_clock->now();
    ReportText report;

    // The saved record names the source when there is one, then the loaded playlist. Name and
    // origin follow the same order, so they describe the same source.
    const std::optional<SavedSourceRecord> record = activeSourceRecord();
    const QString sourceName = record ? record->playlistName() : m_playlist ? m_playlist->title() : u"None"_s;
    const QString sourceOrigin = record       ? record->sanitizedOriginSummary()
                                 : m_playlist ? m_playlist->sanitizedSourceLabel()
                                              : u"None"_s;
    report.line(u"=== DarezaZuruvo Privacy-Redacted Diagnostics ==="_s)
        .line(u"Generated At: "_s + now.toUtc().toIso())
        .line(u"Application Version: "_s + appVersion())
        .line(u"Active Source: "_s + sourceName + u" ("_s + sourceOrigin + u')')
        .line();

    appendPlaybackTelemetry(report, playback());
    report.line();

    const ChannelPtr channel = selectedGuideChannel();
    // Null while no schedule is loaded; each use below tests it and has an answer for that case.
    const ChannelEpgSchedule *schedule = m_guideChannelSchedule.get();
    const QString *manualMapping = channel ? m_manualEpgMappings.find(channel->id()) : nullptr;

    QString channelText = u"None"_s;
    QString tvgText = u"Not set in playlist"_s;
    QString mappedText = u"Unmapped"_s;
    // These texts keep their defaults when no channel is selected. A blank tvg-id counts as not
    // set.
    if (channel) {
        channelText = channel->id();
        if (const std::optional<QString> streamId = XtreamLibraryBuilder::extractXtreamStreamId(*channel))
            channelText += u" (stream_id="_s + *streamId + u')';
        if (channel->tvgId() && !text::isBlank(*channel->tvgId())) tvgText = text::trim(*channel->tvgId());
    }
    // The id matched by the schedule comes first, then the manual mapping, then the playlist's
    // tvg-id. With a mapping "b.tv", a tvg-id "a.tv" and no match, the report shows "b.tv".
    if (schedule && schedule->matchedEpgChannelId())
        mappedText = *schedule->matchedEpgChannelId();
    else if (manualMapping)
        mappedText = *manualMapping;
    else if (channel && channel->tvgId())
        mappedText = *channel->tvgId();

    // A loaded schedule states how it was matched, even where a manual mapping exists. Without
    // one, the mode only tells whether a mapping is stored.
    const QString mappingMode = schedule        ? matchMethodText(schedule->matchMethod())
                                : manualMapping ? u"Manual override"_s
                                                : u"Automatic"_s;
    // A programme picked by the user wins over the one on air. With neither, the timestamps line
    // says that none is selected.
    const std::optional<EpgProgram> program = m_selectedProgram ? m_selectedProgram
                                              : schedule        ? schedule->nowPlayingAt(now)
                                                                : std::nullopt;

    // These are the answers without a schedule. They are set first because the block below falls
    // back on them for details the schedule lacks.
    QString sourceKind = activeEpgSourceTypeLabel();
    QString sourceIdentifier = sanitizedActiveEpgSourceIdentifier();
    std::optional<QString> providerTimezone = activeProviderTimezone();
    QString lastFetch = u"Not fetched yet"_s;
    // The stored guide error appears only while there is no schedule; a loaded one replaces it
    // with its own outcome.
    QString outcome = m_epgErrorMessage.value_or(u"No schedule loaded"_s);
    if (schedule) {
        sourceKind = schedule->epgSourceTypeLabel().value_or(sourceKind);
        sourceIdentifier = schedule->sanitizedSourceIdentifier().value_or(sourceIdentifier);
        // Assigned only when present, so the value can stay empty and the report can say that the
        // provider supplied none.
        if (schedule->providerTimezone()) providerTimezone = schedule->providerTimezone();
        lastFetch = schedule->fetchedAtUtc().toIso();
        outcome = schedule->requestOutcomeSummary().value_or(u"Loaded"_s) + kBullet + u"Range: "_s +
                  schedule->formattedAvailableRangeSummary();
    }

    report.line(u"--- EPG Diagnostics ---"_s)
        .line(u"1. EPG Source & Sanitized ID: "_s + sourceKind + kBullet + sourceIdentifier)
        .line(u"2. Channel ID / tvg-id / Effective Mapping: ID: "_s + channelText + u" | tvg-id: "_s + tvgText +
              u" | Mapped: "_s + mappedText)
        .line(u"3. Mapping Mode: "_s + mappingMode)
        .line(u"4. Computer Timezone & UTC Offset: "_s + EpgTimestampParser::formatComputerTimezoneDiagnostics(now))
        .line(u"5. Provider Timezone: "_s + providerTimezone.value_or(u"Not supplied by provider"_s))
        .line(u"6. Program Timestamps: "_s + programTimestampsText(program))
        .line(u"7. Last Fetch & Status: "_s + lastFetch)
        .line(u"8. Outcome & Range: "_s + outcome)
        .line();

    // Held in one list, so the count in the heading agrees with the lines written below it.
    const QList<SafeLogEntry> entries = m_logger.entries();
    report.line(u"--- Bounded Sanitized Event Log ("_s + countText(entries.size()) + u" entries) ---"_s);
    // Redacted again from the text as recorded, so credentials registered after an entry was recorded are
    // masked now, and the line reads as the diagnostics panel shows the entry.
    for (const SafeLogEntry &entry : entries)
        report.line(entry.unescapedText());

    // Has to come last, as the final masking covers only the text collected so far. It also trims
    // the closing line break.
    return report.finished();
}

} // namespace nimbral
