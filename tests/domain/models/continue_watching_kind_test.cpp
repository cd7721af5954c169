/*
 * Checks the name table for the two kinds of entry, in both directions: value to name or qualified
 * text form, and name to value with a fallback.
 */
#include "domain/models/continue_watching_kind.h"

#include "support/qstring_print.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

TEST(ContinueWatchingKindTest, NamesMatchExactlyAndFallBackToMovie) {
    EXPECT_EQ(kContinueWatchingKindTable.name(ContinueWatchingKind::movie), u"movie"_qs);
    EXPECT_EQ(kContinueWatchingKindTable.name(ContinueWatchingKind::episode), u"episode"_qs);
    EXPECT_EQ(kContinueWatchingKindTable.textForm(ContinueWatchingKind::episode), u"ContinueWatchingKind.episode"_qs);
    // The fallback differs from the expected result, so a lookup that failed would be noticed.
    EXPECT_EQ(kContinueWatchingKindTable.fromName(u"episode", ContinueWatchingKind::movie),
              ContinueWatchingKind::episode);
    EXPECT_EQ(kContinueWatchingKindTable.fromName(u"Episode", ContinueWatchingKind::movie),
              ContinueWatchingKind::movie);
}

} // namespace
} // namespace nimbral
