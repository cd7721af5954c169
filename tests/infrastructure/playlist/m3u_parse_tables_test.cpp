/*
 * Exercises the table of seen entries and the chunked list through their public calls. The first
 * test inserts address and name pairs, handing in the hash itself, and counts acceptances; the
 * second appends past two full chunks and reads the values back in order.
 */
#include "infrastructure/playlist/m3u_parse_tables.h"

#include <gtest/gtest.h>

#include <vector>

using namespace nimbral;

TEST(M3uSeenEntries, RemembersEachPairOnceWhileGrowing) {
    std::vector<QString> texts;
    for (int i = 0; i < 3000; ++i)
        texts.push_back(QStringLiteral("http://h/%1.ts").arg(i % 1500));
    const QString names[] = {QStringLiteral("A"), QStringLiteral("B")};

    M3uSeenEntries seen(10); // far too small, so the table grows several times
    int accepted = 0;
    for (int round = 0; round < 2; ++round) {
        for (std::size_t i = 0; i < texts.size(); ++i) {
            // The index picks the name: texts[1500] repeats texts[0] but goes in under B, so it
            // counts as a new pair.
            const QStringView name = names[i < 1500 ? 0 : 1];
            if (seen.insert(texts[i], name, M3uSeenEntries::hashOf(texts[i], name))) ++accepted;
        }
    }
    // 1,500 addresses with name A, the same 1,500 with name B; the second round adds nothing.
    EXPECT_EQ(accepted, 3000);
    // A separately built string shows that pairs match by content, not by which string object
    // holds it.
    const QString copy = QStringLiteral("http://h/7.ts");
    EXPECT_FALSE(seen.insert(copy, u"A", M3uSeenEntries::hashOf(copy, u"A")));
    EXPECT_TRUE(seen.insert(copy, u"C", M3uSeenEntries::hashOf(copy, u"C")));
}

TEST(M3uChunkedList, KeepsOrderAcrossChunks) {
    M3uChunkedList<int> list;
    const int count = static_cast<int>(M3uChunkedList<int>::kChunkSize) * 2 + 5;
    for (int i = 0; i < count; ++i)
        list.emplaceBack(i);
    EXPECT_EQ(list.size(), static_cast<std::size_t>(count));
    int expected = 0;
    for (const std::vector<int> &chunk : list.chunks()) {
        EXPECT_LE(chunk.size(), M3uChunkedList<int>::kChunkSize);
        for (const int value : chunk)
            EXPECT_EQ(value, expected++);
    }
    EXPECT_EQ(expected, count);
}
