#pragma once

#include "core/time/instant.h"
#include "domain/models/epg_program.h"

#include <QString>
#include <array>
#include <ostream>

// Shared by the guide record tests.
namespace nimbral {

inline void PrintTo(const Instant &instant, std::ostream *out) {
    *out << instant.toIso().toStdString();
}

namespace epg_test {

// Time zones the guide rules run under: no daylight saving; European rules (02:00 -> 03:00 in March,
// 03:00 -> 02:00 in October); and rules whose changes fall at midnight (no 00:00 on 9 March 2025, a
// repeated hour after midnight on 2 November 2025).
inline constexpr std::array<const char *, 3> kTimeZones{"UTC0", "CET-1CEST,M3.5.0,M10.5.0/3",
                                                        "XST5XDT,M3.2.0/0,M11.1.0/1"};

inline Instant utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    return Instant::fromUtcFields(year, month, day, hour, minute, second);
}

inline Instant local(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    return Instant::fromLocalFields(year, month, day, hour, minute, second);
}

inline EpgProgram programme(const QString &id, const Instant &start, const Instant &end,
                            const QString &title = QStringLiteral("Programme")) {
    EpgProgram::Fields f;
    f.id = id;
    f.title = title;
    f.startUtc = start;
    f.endUtc = end;
    return EpgProgram(f);
}

} // namespace epg_test
} // namespace nimbral
