#pragma once

#include "core/time/instant.h"
#include "domain/models/channel.h"
#include "domain/playback/playback_snapshot.h"
#include "presentation/widgets/guide/guide_diagnostics.h"

#include <QString>
#include <vector>

namespace nimbral {

class AppLocalizations;

// What the Advanced page is built from, read from the controller at each recompute.
struct AdvancedPageInputs {
    ChannelPtr activeChannel;
    bool castPhotosEnabled = false;
    QString castPhotosHost;
    bool diagnosticsEnabled = false;
    // Read only while diagnostics are on.
    PlaybackSnapshot playback;
    bool hardwareDecoding = true;
    GuideDiagnostics::Inputs guide;
    qsizetype logEntryCount = 0;
};

struct TelemetryChip {
    QString label;
    QString value;

    friend bool operator==(const TelemetryChip &, const TelemetryChip &) = default;
};

struct AdvancedPageState {
    bool copyEnabled = false;
    QString externalPlayerText;
    bool castPhotosEnabled = false;
    QString castPhotosDescription;
    bool diagnosticsEnabled = false;
    // Empty while diagnostics are off.
    std::vector<TelemetryChip> telemetry;
    std::vector<GuideDiagnostics::Field> guideLines;
    QString logHeader;
    bool logEmpty = true;

    bool operator==(const AdvancedPageState &) const = default;
};

AdvancedPageState computeAdvancedPage(const AdvancedPageInputs &inputs, const AppLocalizations &l10n);

// The seven chips of the engine telemetry; with hardware decoding off in the preferences the decoder reads
// "Software" whatever the engine says.
std::vector<TelemetryChip> telemetryChips(const PlaybackSnapshot &playback, bool hardwareDecoding);

// The eight guide lines: the guide panel's values where they agree, its own window and cache texts.
std::vector<GuideDiagnostics::Field> advancedGuideLines(const GuideDiagnostics::Inputs &inputs);

// "Sanitized Event Log (<shown> / 200 bounded entries)".
QString eventLogHeader(qsizetype shown);

// "darezazuruvo_diagnostics_" + the local time as "YYYY-MM-DDTHH-MM-SS.mmm" (three more digits for
// non-zero microseconds) + ".txt".
QString diagnosticsExportFileName(const Instant &now);

} // namespace nimbral
