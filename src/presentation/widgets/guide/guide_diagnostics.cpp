/*
 * Formats the guide's diagnostic facts as eight labelled lines from one set of inputs. Small
 * helpers each build one value, and the main function joins them in a fixed order, then bounds the
 * length of the values and escapes their control characters. Missing data is spelled out as a
 * fixed English text, so a line is never dropped and the panel's layout stays the same.
 */
#include "presentation/widgets/guide/guide_diagnostics.h"

#include "core/text/control_escape.h"
#include "core/text/display_bound.h"
#include "core/text/number_text.h"
#include "domain/models/epg_timestamp_parser.h"
#include "infrastructure/xtream/xtream_library_builder.h"

namespace nimbral::GuideDiagnostics {

namespace {

using std::chrono::duration_cast;
using std::chrono::minutes;
using std::chrono::seconds;

// Absent, empty and whitespace-only text all come back as an empty string, so the caller has one
// case to test.
QString nonBlank(const std::optional<QString> &text) {
    return text && !text->trimmed().isEmpty() ? text->trimmed() : QString();
}

QString channelMapping(const Inputs &in) {
    QString id = QStringLiteral("None");
    QString tvg = QStringLiteral("Not set in playlist");
    if (in.channel) {
        id = in.channel->id();
        // The stream id is added only when one can be extracted from the channel.
        if (const auto streamId = XtreamLibraryBuilder::extractXtreamStreamId(*in.channel))
            id += QStringLiteral(" (stream_id=") + *streamId + u')';
        if (const QString trimmed = nonBlank(in.channel->tvgId()); !trimmed.isEmpty()) tvg = trimmed;
    }
    // The id that took effect comes first: the schedule's matched id, then the manual mapping,
    // then the playlist's tvg-id. The last two tell what is set for the channel while the schedule
    // names no match.
    QString mapped = QStringLiteral("Unmapped");
    if (in.schedule && in.schedule->matchedEpgChannelId())
        mapped = *in.schedule->matchedEpgChannelId();
    else if (in.channel && in.manualMapping)
        mapped = *in.manualMapping;
    else if (in.channel && in.channel->tvgId())
        mapped = *in.channel->tvgId();
    return QStringLiteral("ID: ") + id + QStringLiteral(" | tvg-id: ") + tvg + QStringLiteral(" | Mapped: ") + mapped;
}

QString mappingMode(const Inputs &in) {
    // Without a schedule there is no match result yet, so the mode follows from whether a manual
    // mapping is stored. Once there is one, its match method alone decides.
    if (!in.schedule)
        return in.channel && in.manualMapping ? QStringLiteral("Manual override") : QStringLiteral("Automatic");
    // There is no default label, so compilers can warn when a new match method is not handled; the
    // return after the switch covers values outside the list.
    switch (in.schedule->matchMethod()) {
    case EpgMatchMethod::none: return QStringLiteral("Unmapped");
    case EpgMatchMethod::xtreamStreamId: return QStringLiteral("Automatic (Xtream stream_id)");
    case EpgMatchMethod::tvgIdExact: return QStringLiteral("Automatic (Exact tvg-id)");
    case EpgMatchMethod::manualMapping: return QStringLiteral("Manual override");
    }
    return QStringLiteral("Unmapped");
}

QString programTimestamps(const Inputs &in) {
    if (!in.program) return QStringLiteral("Raw: No program selected | UTC: N/A | Local: N/A");
    const EpgProgram &p = *in.program;
    // The start and end texts are shown as stored, before the parsed UTC and local times, so a
    // wrong conversion can be spotted on one line.
    const QString raw = p.rawStartText().value_or(QStringLiteral("N/A")) + QStringLiteral(" → ") +
                        p.rawEndText().value_or(QStringLiteral("N/A")) + QStringLiteral(" (") +
                        p.timestampSourceLabel().value_or(QStringLiteral("UTC")) + u')';
    return QStringLiteral("Raw: ") + raw + QStringLiteral(" | UTC: ") + p.startUtc().toIso() + QStringLiteral(" → ") +
           p.endUtc().toIso() + QStringLiteral(" | Local: ") +
           EpgTimestampParser::formatLocalDateTimeRange(p.startUtc(), p.endUtc());
}

} // namespace

QString cacheStatus(std::chrono::microseconds age, bool showingStale) {
    // Staleness wins over age: a failed refresh is reported even when the data is only seconds
    // old.
    if (showingStale) return QStringLiteral("Stale cached data (refresh failed)");
    const int64_t wholeSeconds = duration_cast<seconds>(age).count();
    // A negative age, as after the clock was set back, also lands here.
    if (wholeSeconds < 10) return QStringLiteral("Freshly fetched");
    const int64_t wholeMinutes = duration_cast<minutes>(age).count();
    // Whole units, rounded down: 45 s gives "45s ago", 75 s gives "1m ago" and 150 s gives "2m
    // ago".
    const QString ago = wholeMinutes >= 1
                            ? QString::number(wholeMinutes) + QStringLiteral("m ago")
                            : QString::number(num::clamp<int64_t>(wholeSeconds, 0, 59)) + QStringLiteral("s ago");
    return QStringLiteral("Cached (") + ago + u')';
}

std::vector<Field> fields(const Inputs &in) {
    const ChannelEpgSchedule *s = in.schedule.get();
    // The schedule's own source facts are preferred, since they describe the data being shown; the
    // active source fills in what it lacks.
    const QString source =
        (s && s->epgSourceTypeLabel() ? *s->epgSourceTypeLabel() : in.activeSourceTypeLabel) + QStringLiteral(" • ") +
        (s && s->sanitizedSourceIdentifier() ? *s->sanitizedSourceIdentifier() : in.activeSourceIdentifier);
    const QString provider = s && s->providerTimezone()  ? *s->providerTimezone()
                             : in.activeProviderTimezone ? *in.activeProviderTimezone
                                                         : QStringLiteral("Not supplied by provider");
    QString cache = QStringLiteral("Not fetched yet");
    // The error message appears on this line only while there is no schedule. With one loaded, a
    // failed refresh shows through the stale text of the cache line instead.
    QString outcome = in.errorMessage.value_or(QStringLiteral("No schedule loaded"));
    if (s) {
        cache = s->fetchedAtUtc().toIso() + QStringLiteral(" • ") + cacheStatus(s->cacheAgeAt(in.now), in.showingStale);
        // A schedule may have no programme list, which counts as 0. The count is used only when
        // the schedule has no outcome summary of its own.
        const std::size_t count = s->programs() ? s->programs()->size() : 0;
        outcome = s->requestOutcomeSummary().value_or(QStringLiteral("Loaded %1 programs").arg(count)) +
                  QStringLiteral(" • Range: ") + s->formattedAvailableRangeSummary();
    }
    std::vector<Field> lines{
        {QStringLiteral("1. EPG Source & Sanitized ID"), QStringLiteral("diag_epg_source"), source},
        {QStringLiteral("2. Channel ID / tvg-id / Effective Mapping"), QStringLiteral("diag_channel_mapping"),
         channelMapping(in)},
        {QStringLiteral("3. Mapping Mode"), QStringLiteral("diag_mapping_mode"), mappingMode(in)},
        {QStringLiteral("4. Computer Timezone & UTC Offset"), QStringLiteral("diag_computer_tz"),
         EpgTimestampParser::formatComputerTimezoneDiagnostics(in.now)},
        {QStringLiteral("5. Provider Timezone"), QStringLiteral("diag_provider_tz"), provider},
        {QStringLiteral("6. Program Timestamps (Original → UTC → Local)"), QStringLiteral("diag_program_timestamps"),
         programTimestamps(in)},
        {QStringLiteral("7. Last Fetch, Cache Age & Status"), QStringLiteral("diag_cache_status"), cache},
        {QStringLiteral("8. Request Outcome & Available Range"), QStringLiteral("diag_outcome_range"), outcome},
    };
    // Identifiers, time zones and messages come from the provider; each fact stays on its one line.
    for (Field &line : lines)
        line.value = text::escapeControls(text::boundForDisplay(line.value, text::kShownMessageLimit));
    return lines;
}

double panelHeight(double windowHeight) {
    // A window 800 high gives 176; one of 400 would give 88 and is raised to 96, one of 1000 would
    // give 220 and is cut to 210.
    return num::clamp(windowHeight * 0.22, 96.0, 210.0);
}

} // namespace nimbral::GuideDiagnostics
