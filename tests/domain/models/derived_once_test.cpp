/*
 * Tests a holder that computes its value on the first get() and returns the stored one afterwards.
 * One test races eight threads to be that first reader, the other follows what copying and
 * assignment carry over before and after the value exists.
 */
#include "domain/models/derived_once.h"

#include <QString>
#include <atomic>
#include <gtest/gtest.h>
#include <latch>
#include <thread>
#include <vector>

namespace nimbral {

TEST(DerivedOnce, ManyFirstReadersDeriveOnceAndSeeTheSameValue) {
    const DerivedOnce<QString> value;
    std::atomic<int> derivations = 0;
    constexpr int kReaders = 8;
    // Holds the threads until the eighth has arrived, so that their first reads overlap as far as
    // possible.
    std::latch start(kReaders);
    // Sized in advance so that each thread writes its own element and nothing is reallocated
    // meanwhile.
    std::vector<const QString *> seen(kReaders);
    std::vector<std::thread> readers;
    for (int i = 0; i < kReaders; ++i) {
        readers.emplace_back([&, i] {
            start.arrive_and_wait();
            seen[static_cast<std::size_t>(i)] = &value.get([&] {
                ++derivations;
                return QStringLiteral("derived");
            });
        });
    }
    for (std::thread &reader : readers)
        reader.join();
    EXPECT_EQ(derivations.load(), 1);
    for (const QString *text : seen) {
        // Equal addresses show that the readers share one stored object and not equal copies.
        EXPECT_EQ(text, seen.front());
        EXPECT_EQ(*text, QStringLiteral("derived"));
    }
}

TEST(DerivedOnce, CopiesTakeTheValueOnlyOnceItIsThere) {
    const auto derive = [](const char *text) { return [text] { return QString::fromLatin1(text); }; };
    const DerivedOnce<QString> fresh;
    const DerivedOnce<QString> freshCopy(fresh);
    // Copied while still empty, the copy derives its own value and leaves the source free to
    // derive "first".
    EXPECT_EQ(freshCopy.get(derive("own")), QStringLiteral("own"));
    EXPECT_EQ(fresh.get(derive("first")), QStringLiteral("first"));

    const DerivedOnce<QString> copy(fresh);
    EXPECT_EQ(copy.get(derive("never asked")), QStringLiteral("first"));
    DerivedOnce<QString> assigned;
    assigned = fresh;
    EXPECT_EQ(assigned.get(derive("never asked")), QStringLiteral("first"));
}

} // namespace nimbral
