#pragma once

#include <QString>
#include <gtest/gtest.h>
#include <initializer_list>

namespace nimbral::testing {

// One text a read kept, beside what it must be. Compared by length first, so that a failure does not print a
// megabyte.
struct KeptText {
    const char *what;
    QString actual;
    QString expected;
};

inline void expectKept(std::initializer_list<KeptText> rows) {
    for (const KeptText &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.actual.size(), row.expected.size());
        EXPECT_TRUE(row.actual == row.expected);
    }
}

} // namespace nimbral::testing
