#pragma once

#include <gtest/gtest.h>

#include "core/regex/regex.h"

namespace nimbral::testing {

// Fixed patterns register when their object file is linked, so each test program checks its own set:
// a bad rewrite then fails here rather than at the first use in front of a user.
inline void expectEveryFixedPatternCompiles() {
    const QList<RegexPatternRegistry::Entry> entries = RegexPatternRegistry::all();
    ASSERT_FALSE(entries.isEmpty());
    for (const RegexPatternRegistry::Entry &entry : entries) {
        SCOPED_TRACE(entry.pattern.toStdString());
        EXPECT_NO_THROW(Regex(entry.pattern, entry.flags));
    }
}

} // namespace nimbral::testing
