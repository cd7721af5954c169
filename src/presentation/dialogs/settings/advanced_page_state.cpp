/*
 * Turns one snapshot of playback, guide and preference data into the display strings of the
 * Advanced page. computeAdvancedPage is the entry point: it fills the external player and cast
 * photo parts each time, and calls the telemetry, guide and log helpers only while diagnostics are
 * on. The functions keep no state between calls, so equal inputs and language give states that
 * compare equal, which lets a caller skip needless updates.
 */
#include "presentation/dialogs/settings/advanced_page_state.h"

#include "core/logging/safe_logger.h"
#include "core/text/bidi_isolate.h"
#include "core/text/control_escape.h"
#include "core/text/display_bound.h"
#include "core/text/number_text.h"
#include "core/text/text.h"
#include "domain/models/enum_table.h"
#include "domain/models/epg_timestamp_parser.h"
#include "l10n/app_localizations.h"
#include "presentation/dialogs/settings/advanced_page_texts.h"
#include "presentation/screens/app_identity.h"

namespace nimbral {

using namespace Qt::StringLiterals;

namespace {

const QString kNotAvailable = u"N/A"_s;

QString framesPerSecond(const std::optional<double> &fps) {
    return fps ? text::fixed(*fps, 2) : kNotAvailable;
}

// The cast picks one QString::number overload, whatever type int64_t is on the platform.
QString count(int64_t value) {
    return QString::number(static_cast<qint64>(value));
}

// The first non-empty source wins: the mode in use, then the configured one, then "auto-safe".
// With no mode and a config of "vaapi" the result is "Enabled (vaapi)".
QString decoderText(const PlaybackSnapshot &playback, bool hardwareDecoding) {
    if (!hardwareDecoding) return u"Software"_s;
    QString mode = u"auto-safe"_s;
    if (playback.hwdecMode() && !playback.hwdecMode()->isEmpty())
        mode = *playback.hwdecMode();
    else if (playback.hwdecConfig() && !playback.hwdecConfig()->isEmpty())
        mode = *playback.hwdecConfig();
    return u"Enabled ("_s + mode + u')';
}

QString programWindow(const std::optional<EpgProgram> &program) {
    if (!program) return u"No program selected"_s;
    return program->rawStartText().value_or(kNotAvailable) + u" → "_s + program->rawEndText().value_or(kNotAvailable) +
           u" ("_s + program->timestampSourceLabel().value_or(u"UTC"_s) + u") | Local: "_s +
           EpgTimestampParser::formatLocalDateTimeRange(program->startUtc(), program->endUtc());
}

// The stale flag counts only once a schedule exists; without one the text is "Not fetched yet"
// even if the flag is set.
QString cacheStatus(const GuideDiagnostics::Inputs &inputs) {
    if (!inputs.schedule) return u"Not fetched yet"_s;
    return inputs.schedule->fetchedAtUtc().toIso() + u" • "_s +
           (inputs.showingStale ? u"Stale cached data"_s : u"Cached"_s);
}

// The guide panel's keys, each with this page's label.
struct Line {
    // Must equal the guide field's key exactly; a field that matches no row keeps the label it
    // came with.
    const char16_t *key;
    const char16_t *label;
};
constexpr Line kLines[] = {
    {u"diag_epg_source", u"EPG Source"},       {u"diag_channel_mapping", u"Channel Match"},
    {u"diag_mapping_mode", u"Mapping Mode"},   {u"diag_computer_tz", u"Computer Time"},
    {u"diag_provider_tz", u"Source Timezone"}, {u"diag_program_timestamps", u"Current / Next Window"},
    {u"diag_cache_status", u"Cache Status"},   {u"diag_outcome_range", u"Schedule Range"},
};

} // namespace

std::vector<TelemetryChip> telemetryChips(const PlaybackSnapshot &playback, bool hardwareDecoding) {
    // The cast drops the fraction, so 2.9 seconds of buffer shows as "2s".
    const auto wholeSeconds = std::chrono::duration_cast<std::chrono::seconds>(playback.buffer()).count();
    return {
        {u"State"_s, text::toUpper(enumName(playback.status()))},
        {u"Resolution"_s, playback.resolutionLabel().value_or(u"Unknown"_s)},
        {u"Video Codec"_s, playback.videoCodec().value_or(kNotAvailable)},
        {u"HW Decoding"_s, decoderText(playback, hardwareDecoding)},
        {u"Source / Filter FPS"_s,
         framesPerSecond(playback.sourceFps()) + u" / "_s + framesPerSecond(playback.decodedFps())},
        {u"Dropped / Delayed"_s, count(playback.droppedFrames()) + u" vo • "_s +
                                     count(playback.decoderDroppedFrames()) + u" dec • "_s +
                                     count(playback.voDelayedFrames()) + u" dly"_s},
        {u"Demux Cache"_s, count(wholeSeconds) + u"s ("_s + count(playback.bufferingEvents()) + u" stalls)"_s},
    };
}

std::vector<GuideDiagnostics::Field> advancedGuideLines(const GuideDiagnostics::Inputs &inputs) {
    std::vector<GuideDiagnostics::Field> lines = GuideDiagnostics::fields(inputs);
    // Edits the fields in place, so the guide's order and the values not replaced here pass
    // through. The programme window is bounded before it is escaped, so the cut cannot fall inside
    // an escape sequence; escaping may then make the text longer than the limit.
    for (GuideDiagnostics::Field &field : lines) {
        for (const Line &line : kLines)
            if (field.key == QStringView(line.key)) field.label = QString::fromUtf16(line.label);
        // The raw times are the provider's text, escaped as every other fact is.
        if (field.key == u"diag_program_timestamps")
            field.value =
                text::escapeControls(text::boundForDisplay(programWindow(inputs.program), text::kShownMessageLimit));
        if (field.key == u"diag_cache_status") field.value = cacheStatus(inputs);
    }
    return lines;
}

QString eventLogHeader(qsizetype shown) {
    return u"Sanitized Event Log ("_s + QString::number(shown) + u" / "_s + QString::number(SafeLogger::maxEntries) +
           u" bounded entries)"_s;
}

QString diagnosticsExportFileName(const Instant &now) {
    QString stamp = now.toLocal().toIso();
    // Colons are not allowed in file names on some file systems: 09:05:07.120 becomes
    // 09-05-07.120.
    stamp.replace(u':', u'-');
    return u"darezazuruvo_diagnostics_"_s + stamp + u".txt"_s;
}

AdvancedPageState computeAdvancedPage(const AdvancedPageInputs &inputs, const AppLocalizations &l10n) {
    AdvancedPageState state;
    const ChannelPtr &channel = inputs.activeChannel;
    // A null channel stops the test early, and a URL of spaces alone counts as none. The text
    // below relies on this flag before it reads the channel's name.
    state.copyEnabled = channel && !channel->streamUrl().trimmed().isEmpty();
    state.externalPlayerText =
        state.copyEnabled
            ? u"Playing now: "_s + text::isolateBidi(text::boundForDisplay(channel->name(), text::kShownNameLimit)) +
                  u". Clicking \""_s + l10n.settingsStopAndCopyVlc() + u"\" saves your progress, stops playback in "_s +
                  app_identity::displayName() +
                  u" so single-connection accounts are not blocked, and copies the stream URL."_s
            : advancedText(l10n, AdvancedText::startPlayingFirst);
    state.castPhotosEnabled = inputs.castPhotosEnabled;
    // The lead phrase has no full stop of its own; the host in brackets and the stop are added
    // here, before the tail.
    state.castPhotosDescription = advancedText(l10n, AdvancedText::castPhotosLead) + u" ("_s + inputs.castPhotosHost +
                                  u"). "_s + advancedText(l10n, AdvancedText::castPhotosTail);
    state.diagnosticsEnabled = inputs.diagnosticsEnabled;
    // Leaving early keeps the diagnostic fields at their defaults, so changes in playback or the
    // log cannot make two states differ while diagnostics are off.
    if (!inputs.diagnosticsEnabled) return state;
    state.telemetry = telemetryChips(inputs.playback, inputs.hardwareDecoding);
    state.guideLines = advancedGuideLines(inputs.guide);
    state.logHeader = eventLogHeader(inputs.logEntryCount);
    state.logEmpty = inputs.logEntryCount == 0;
    return state;
}

} // namespace nimbral
