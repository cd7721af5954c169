/*
 * Runs the shared check of the fixed patterns within this test suite.
 */
#include "support/fixed_patterns.h"

TEST(L10nFixedPatterns, AllCompile) { nimbral::testing::expectEveryFixedPatternCompiles(); }
