#pragma once

#include <QStringView>

namespace nimbral {

// The generated benchmark playlist invents logo addresses under this never-resolving name (under the
// "local" top-level label); artwork under it is never fetched.
inline constexpr QStringView kSyntheticBenchmarkPseudoDomain = u"nimbral-benchmark.local";

} // namespace nimbral
