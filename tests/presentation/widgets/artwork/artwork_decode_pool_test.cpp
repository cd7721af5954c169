#include "presentation/widgets/artwork/artwork_decode_pool.h"

#include "core/async/run_detached.h"
#include "presentation/widgets/artwork/artwork_decode_budget.h"
#include "support/held_decode_memory.h"
#include "support/png_bytes.h"
#include "support/run_task.h"

#include <QImage>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace nimbral {
namespace {

// A decode started without waiting for it; its image once it ends.
struct Started {
    std::shared_ptr<OperationToken> token = std::make_shared<OperationToken>(0);
    std::shared_ptr<std::optional<QImage>> image = std::make_shared<std::optional<QImage>>();

    bool ended() const { return image->has_value(); }
};

QCoro::Task<> keep(QCoro::Task<QImage> decoding, std::shared_ptr<std::optional<QImage>> image) {
    *image = co_await decoding;
}

Started start(ArtworkDecodePool &pool, const QByteArray &bytes) {
    Started started;
    async::runDetached(keep(pool.decode(bytes, 100, 1024 * 1024, started.token), started.image), {});
    return started;
}

// A view gone before its decode began costs nothing: a decode still queued leaves the queue at once and ends without
// waiting for a thread, and one already waiting for its memory reads nothing once it gets it. A decode somebody still
// waits for is not touched.
TEST(ArtworkDecodePoolTest, ADecodeNobodyWaitsForAnyMoreIsDroppedBeforeItReads) {
    const QByteArray picture = testing::pngBytes(QSize(200, 100));
    ArtworkDecodePool pool(1);
    testing::HeldDecodeMemory memory;
    Started holding = start(pool, picture);
    ASSERT_TRUE(testing::spinUntil([] { return artworkDecodeBudget().waiting() == 1; }));
    Started queued = start(pool, picture);
    Started wanted = start(pool, picture);
    ASSERT_EQ(pool.waiting(), 2);

    queued.token->cancel();

    EXPECT_EQ(pool.waiting(), 1);
    ASSERT_TRUE(testing::spinUntil([&] { return queued.ended(); }));
    EXPECT_TRUE(queued.image->value().isNull());
    EXPECT_EQ(artworkDecodeBudget().waiting(), 1) << "the thread was still held";

    holding.token->cancel();
    memory.release();
    ASSERT_TRUE(testing::spinUntil([&] { return holding.ended() && wanted.ended(); }));
    EXPECT_TRUE(holding.image->value().isNull()) << "read after its waiter had gone";
    EXPECT_EQ(wanted.image->value().size(), QSize(100, 50));
    EXPECT_EQ(pool.waiting(), 0);
}

} // namespace
} // namespace nimbral
