#pragma once

#include "core/time/instant.h"
#include "domain/models/channel.h"
#include "domain/models/channel_epg_schedule.h"
#include "domain/models/epg_program.h"

#include <QString>
#include <chrono>
#include <optional>
#include <vector>

// The eight sanitized facts of the guide's diagnostics panel, in English whatever the UI language.
namespace nimbral::GuideDiagnostics {

struct Inputs {
    ChannelPtr channel; // the guide channel
    ChannelEpgSchedulePtr schedule;
    std::optional<EpgProgram> program; // the shown programme, else the airing one
    Instant now;
    QString activeSourceTypeLabel;
    QString activeSourceIdentifier;
    std::optional<QString> manualMapping; // of the guide channel
    std::optional<QString> activeProviderTimezone;
    std::optional<QString> errorMessage;
    bool showingStale = false;
};

struct Field {
    QString label;
    QString key;
    QString value;

    friend bool operator==(const Field &, const Field &) = default;
};

inline constexpr const char *kTitle = "EPG DIAGNOSTICS (SANITIZED)";
inline constexpr const char *kHide = "Hide Diagnostics";

// "Freshly fetched" under 10 s, else "Cached (<age>)"; stale data says so at any age.
QString cacheStatus(std::chrono::microseconds age, bool showingStale);

std::vector<Field> fields(const Inputs &inputs);

// clamp(window height × 0.22, 96, 210).
double panelHeight(double windowHeight);

} // namespace nimbral::GuideDiagnostics
