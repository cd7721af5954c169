/*
 * Checks which thread frees a playlist document's channels, depending on how many there are. A
 * blocker first occupies the release thread, then the document is dropped, and a weak pointer to
 * its first channel shows whether the memory went at once or is still waiting. The thread must be
 * unblocked before the wait for background releases, or that wait would depend on a task that
 * cannot finish.
 */
#include "domain/models/background_release.h"

#include "domain/models/playlist_document.h"

#include <QSemaphore>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

std::shared_ptr<const ChannelList> channels(int count) {
    auto list = std::make_shared<ChannelList>();
    for (int i = 0; i < count; ++i) {
        Channel::Fields fields;
        fields.id = QStringLiteral("ch_") + QString::number(i);
        fields.name = QStringLiteral("Channel");
        list->push_back(std::make_shared<const Channel>(std::move(fields)));
    }
    return list;
}

// Holds the release thread until released, so what it would free stays alive until then.
class BlockedReleaseThread {
public:
    BlockedReleaseThread() {
        detail::runOnReleaseThread([this] {
            m_started.release();
            m_hold.acquire();
        });
        // Returns once the task is running, so a release queued later has to wait behind it.
        m_started.acquire();
    }
    ~BlockedReleaseThread() { unblock(); }
    void unblock() {
        // The flag lets the destructor call this again after an explicit unblock without releasing
        // twice.
        if (m_blocked) m_hold.release();
        m_blocked = false;
    }

private:
    QSemaphore m_started;
    QSemaphore m_hold;
    bool m_blocked = true;
};

} // namespace

TEST(BackgroundRelease, LargeDocumentsAreFreedOnTheReleaseThread) {
    struct Case {
        const char *label;
        int channelCount;
        bool freedByTheDroppingThread;
    };
    const Case cases[] = {
        {"small document", 9999, true},
        {"large document", 10000, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        BlockedReleaseThread blocked;
        PlaylistDocument::Fields fields;
        fields.channels = channels(c.channelCount);
        const ChannelList *given = fields.channels.get();
        // Weak, so watching does not prolong the channel's life, and taken before fields is moved
        // from.
        const std::weak_ptr<const Channel> first = fields.channels->front();
        auto document = std::make_shared<const PlaylistDocument>(std::move(fields));
        // The very same list, however it is freed.
        EXPECT_EQ(document->shared().channels.get(), given);
        EXPECT_EQ(PlaylistDocument(document->shared()).shared().channels, document->shared().channels);

        document.reset();
        EXPECT_EQ(first.expired(), c.freedByTheDroppingThread);
        blocked.unblock();
        waitForBackgroundReleases();
        EXPECT_TRUE(first.expired());
    }
}

} // namespace nimbral
