#!/usr/bin/env python3
"""Reads ctest's console output and names what its summary does not: the test cases that failed inside a
shard, and the tests that failed once and passed on their repeat."""

import re
import sys

RESULT = re.compile(r"Test +#\d+: (\S+) \.+ *(\*\*\*)?(\w+)")
FAILED_CASE = re.compile(r"^\[  FAILED  \] ([\w/]+\.[\w/]+)")


def main(path):
    failed_once, passed, cases = set(), set(), []
    with open(path, encoding="utf-8", errors="replace") as log:
        for line in log:
            result = RESULT.search(line)
            # A skipped test ran and chose not to test (gtest's GTEST_SKIP): no failure.
            if result and result.group(3) != "Skipped":
                (passed if result.group(3) == "Passed" else failed_once).add(result.group(1))
            case = FAILED_CASE.match(line)
            if case and case.group(1) not in cases:
                cases.append(case.group(1))
    repeated = sorted(failed_once & passed)
    if repeated:
        print("Passed only on their repeat: " + ", ".join(repeated))
    if cases:
        print("Failed test cases (in a failed run, also one that passed on its repeat):")
        for case in cases:
            print("  " + case)
    broken = sorted(failed_once - passed)
    if broken and not cases:
        print("Failed without a failed test case (a crash, a time-out or a sanitizer report at exit): " +
              ", ".join(broken))


if __name__ == "__main__":
    main(sys.argv[1])
