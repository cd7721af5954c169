/*
 * Runs the shared support check on the fixed patterns as one test.
 */
#include "support/fixed_patterns.h"

TEST(InfrastructureFixedPatterns, AllCompile) { nimbral::testing::expectEveryFixedPatternCompiles(); }
