/*
 * Checks the lookup table for playback statuses in both directions: status to index, name and text
 * form, and name back to status.
 */
#include "domain/playback/playback_status.h"

#include "support/qstring_print.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

TEST(PlaybackStatusTest, NamesTextFormsAndIndexesFollowDeclarationOrder) {
    // The order must match the enum, as the position in this array is cast to a PlaybackStatus: 3
    // is playing.
    const char16_t *names[] = {u"idle",   u"opening",  u"buffering", u"playing",
                               u"paused", u"retrying", u"error",     u"completed"};
    for (int i = 0; i < 8; ++i) {
        const auto status = static_cast<PlaybackStatus>(i);
        const QString name = QString::fromUtf16(names[i]);
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(kPlaybackStatusTable.index(status), i);
        EXPECT_EQ(kPlaybackStatusTable.name(status), name);
        EXPECT_EQ(kPlaybackStatusTable.textForm(status), u"PlaybackStatus."_qs + name);
        EXPECT_EQ(kPlaybackStatusTable.find(name), status);
    }
    // Lookup is case-sensitive, and a name that does not match gives an empty result.
    EXPECT_FALSE(kPlaybackStatusTable.find(u"Playing").has_value());
}

} // namespace
} // namespace nimbral
