#pragma once

#include "domain/models/ordered_map.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace nimbral {

using MpvDiagnostics = OrderedMap<QString, QString>;

// What one measurement window of the judder probe saw.
struct JudderWindowReading {
    QString label;
    int64_t lengthSeconds = 0;
    // The engine's diagnostics properties at the start and at the end of the window.
    MpvDiagnostics before;
    MpvDiagnostics after;
    int64_t bufferingEvents = 0;
    int64_t controllerNotifications = 0;
    // Per-frame build and raster times in milliseconds.
    std::vector<double> buildSamples;
    std::vector<double> rasterSamples;
    QString residentMegabytes;
    QString gpu;
};

// How much a counter property grew over the window; a missing or unparsable value counts as 0.
int64_t counterIncrease(const MpvDiagnostics &before, const MpvDiagnostics &after, const QString &name);

// The window's one log line: the engine's properties at its end ("null" for one it did not report) with
// the growth of its four drop counters, the UI's frame statistics, then memory and the GPU.
QString judderWindowLine(const JudderWindowReading &reading);

} // namespace nimbral
