/*
 * Leaves the whole check to a shared support helper, run as one test.
 */
#include "support/fixed_patterns.h"

TEST(DomainFixedPatterns, AllCompile) { nimbral::testing::expectEveryFixedPatternCompiles(); }
