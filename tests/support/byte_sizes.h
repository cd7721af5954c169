/*
 * Gives tests a 64-bit mebibyte constant, so 3 * kMiB is 3145728.
 */
#pragma once

#include <QtGlobal>

namespace nimbral::testing {

inline constexpr qint64 kMiB = 1024 * 1024;

} // namespace nimbral::testing
