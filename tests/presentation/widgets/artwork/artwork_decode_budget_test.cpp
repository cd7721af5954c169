#include "presentation/widgets/artwork/artwork_decode.h"
#include "presentation/widgets/artwork/artwork_decode_budget.h"

#include "presentation/widgets/artwork/artwork_cache.h"
#include "presentation/widgets/artwork/artwork_working_memory.h"
#include "support/png_bytes.h"
#include "support/run_task.h"

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <gtest/gtest.h>
#include <optional>

namespace nimbral {
namespace {

QFuture<QImage> decodeOnAWorker(const QByteArray &bytes, int width) {
    return QtConcurrent::run([bytes, width] { return decodeArtwork(bytes, width, ArtworkCache::kMaxBytes); });
}

// Eight hostile pictures decoding at once on eight workers held about a gigabyte. A decode takes what its reader
// will hold from one budget before it reads a pixel: beside running decodes it starts only when that fits, and
// waits in turn, a small picture asked for later included, until running decodes give theirs back.
TEST(ArtworkDecodeBudgetTest, ADecodeThatDoesNotFitBesideRunningOnesWaitsInTurnUntilTheyEnd) {
    ArtworkDecodeBudget &budget = artworkDecodeBudget();
    // Decodes that earlier cases left on the workers end first.
    ASSERT_TRUE(testing::spinUntil([&] { return budget.held() == 0 && budget.waiting() == 0; }));
    const QByteArray poster = testing::pngBytes(QSize(200, 300));
    const std::optional<qint64> working = artworkDecodeWorkingBytes(poster, "png", QSize(100, 150));
    ASSERT_TRUE(working && *working > 1);

    {
        // Running decodes leave exactly what the poster's reader holds.
        const ArtworkDecodeBudget::Share running = budget.takeAtOnce(kArtworkDecodeBudgetBytes - *working);
        QFuture<QImage> fits = decodeOnAWorker(poster, 100);
        ASSERT_TRUE(testing::spinUntil([&] { return fits.isFinished() || budget.waiting() > 0; }));
        ASSERT_EQ(budget.waiting(), 0);
        EXPECT_EQ(fits.result().size(), QSize(100, 150));
    }
    EXPECT_EQ(budget.held(), 0);

    std::optional<ArtworkDecodeBudget::Share> running;
    running.emplace(budget.takeAtOnce(kArtworkDecodeBudgetBytes - *working + 1));
    QFuture<QImage> poster100 = decodeOnAWorker(poster, 100);
    ASSERT_TRUE(testing::spinUntil([&] { return budget.waiting() == 1; }));
    // A tiny picture would fit in what is left, but it asked later.
    QFuture<QImage> tiny = decodeOnAWorker(testing::pngBytes(QSize(2, 3)), 2);
    ASSERT_TRUE(testing::spinUntil([&] { return budget.waiting() == 2; }));
    EXPECT_FALSE(poster100.isFinished());
    EXPECT_FALSE(tiny.isFinished());

    running.reset();
    ASSERT_TRUE(testing::spinUntil([&] { return poster100.isFinished() && tiny.isFinished(); }));
    EXPECT_EQ(poster100.result().size(), QSize(100, 150));
    EXPECT_EQ(tiny.result().size(), QSize(2, 3));
    EXPECT_EQ(budget.held(), 0);
    EXPECT_EQ(budget.waiting(), 0);
}

// Only a test program decodes on the application's thread; the window must never wait for workers.
TEST(ArtworkDecodeBudgetTest, ADecodeOnTheApplicationsThreadNeverWaits) {
    ArtworkDecodeBudget &budget = artworkDecodeBudget();
    const ArtworkDecodeBudget::Share running = budget.takeAtOnce(kArtworkDecodeBudgetBytes);
    EXPECT_EQ(decodeArtwork(testing::pngBytes(QSize(200, 300)), 100, ArtworkCache::kMaxBytes).size(), QSize(100, 150));
    EXPECT_EQ(budget.held(), kArtworkDecodeBudgetBytes);
}

// A share larger than the whole budget (none is, today) still gets its turn once nothing else is held.
TEST(ArtworkDecodeBudgetTest, AShareLargerThanTheBudgetWaitsUntilNothingIsHeld) {
    ArtworkDecodeBudget budget(100);
    std::optional<ArtworkDecodeBudget::Share> running;
    running.emplace(budget.takeAtOnce(1));
    QFuture<qint64> large = QtConcurrent::run([&budget] {
        const ArtworkDecodeBudget::Share share = budget.take(250);
        return budget.held();
    });
    ASSERT_TRUE(testing::spinUntil([&] { return budget.waiting() == 1; }));
    running.reset();
    ASSERT_TRUE(testing::spinUntil([&] { return large.isFinished(); }));
    EXPECT_EQ(large.result(), 250);
    EXPECT_EQ(budget.held(), 0);
}

} // namespace
} // namespace nimbral
