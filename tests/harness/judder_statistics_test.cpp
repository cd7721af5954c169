/*
 * Checks the arithmetic and text behind a judder report line. Samples are reduced to an average, a
 * 95th percentile and a maximum, and counted against limits; those results join the engine's
 * readings from before and after a window in one line. The resident memory figure in that line is
 * tested separately, from fixed text and from the running process.
 */
#include "harness/judder_window_line.h"
#include "harness/resident_memory.h"
#include "harness/sample_statistics.h"
#include "support/qstring_print.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

// The percentile is the sorted sample at index 0.95 * (n - 1), rounded. For 21 samples that is
// index 19, the 20th smallest; for 3 samples 1.9 becomes 2, the largest.
TEST(JudderStatisticsTest, SummarizesAnUnsortedWindowWithItsNearestRankP95) {
    std::vector<double> twentyOne;
    // Descending, so a summary that forgets to sort picks the wrong element.
    for (int i = 21; i >= 1; --i)
        twentyOne.push_back(i);
    struct Case {
        const char *name;
        std::vector<double> samples;
        const char *average;
        const char *p95;
        const char *maximum;
    };
    const Case cases[] = {
        {"no sample", {}, "0.00", "0.00", "0.00"},
        {"one sample is its own percentile", {7.126}, "7.13", "7.13", "7.13"},
        {"21 samples take the 20th smallest", twentyOne, "11.00", "20.00", "21.00"},
        {"index 9.5 rounds up to 10", {11, 1, 10, 2, 9, 3, 8, 4, 7, 5, 6}, "6.00", "11.00", "11.00"},
        {"index 1.9 rounds to 2", {3, 1, 2}, "2.00", "3.00", "3.00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Kept to show that sorting happens on a copy: the caller's samples must keep their order.
        const std::vector<double> before = c.samples;
        const SampleStatistics statistics = summarizeSamples(c.samples);
        EXPECT_EQ(statistics.average, QString::fromLatin1(c.average));
        EXPECT_EQ(statistics.p95, QString::fromLatin1(c.p95));
        EXPECT_EQ(statistics.maximum, QString::fromLatin1(c.maximum));
        EXPECT_EQ(c.samples, before);
    }
}

// A sample equal to the limit is not counted, so 16.6 is above 6.1 but not above 16.6.
TEST(JudderStatisticsTest, CountsOnlySamplesStrictlyAboveTheThreshold) {
    const std::vector<double> samples{6.1, 6.1000001, 16.6, 16.61, 2.0};
    EXPECT_EQ(countSamplesAbove(samples, 6.1), 3);
    EXPECT_EQ(countSamplesAbove(samples, 16.6), 1);
    EXPECT_EQ(countSamplesAbove({}, 6.1), 0);
}

// Builds a reading from literals. A name left out stays absent from the map, which the line prints
// as null, unlike a name with an empty value.
MpvDiagnostics diagnostics(std::initializer_list<std::pair<const char *, const char *>> values) {
    MpvDiagnostics map;
    for (const auto &[name, value] : values)
        map.insertOrAssign(QString::fromLatin1(name), QString::fromLatin1(value));
    return map;
}

TEST(JudderStatisticsTest, TheWindowLineShowsTheEndStateTheCounterGrowthAndTheFrameStatistics) {
    // The counters cover the awkward inputs: one unreadable before, one missing after, one
    // unreadable after and without an earlier value. Each of these counts as 0 in the subtraction,
    // while the total shows the raw text.
    JudderWindowReading reading{
        .label = QStringLiteral("3A_LIVE_TV_HWDEC_DISABLED_SW"),
        .lengthSeconds = 6,
        .before = diagnostics(
            {{"frame-drop-count", "4"}, {"decoder-frame-drop-count", "garbage"}, {"mistimed-frame-count", "10"}}),
        .after = diagnostics({{"video-codec", "h264"},
                              {"hwdec", "no"},
                              {"hwdec-current", ""},
                              {"video-params/pixelformat", "yuv420p"},
                              {"container-fps", "25.000"},
                              {"display-fps", "60.000"},
                              {"frame-drop-count", "9"},
                              {"decoder-frame-drop-count", "3"},
                              {"vo-delayed-frame-count", "not a number"},
                              {"demuxer-cache-duration", "11.5"}}),
        .bufferingEvents = 1,
        .controllerNotifications = 12,
        .buildSamples = {2.5, 7.0, 17.0},
        .rasterSamples = {16.6, 20.0},
        .residentMegabytes = QStringLiteral("412.3"),
        .gpu = QStringLiteral("unavailable"),
    };
    // Growth is after minus before: 9 - 4 = 5, 3 - 0 = 3 and 0 - 10 = -10. The plus sign is fixed
    // text, so a falling counter prints as "+-10". Build averages 26.5 / 3 = 8.83, and the raster
    // sample of exactly 16.6 is not counted as above its limit.
    EXPECT_EQ(judderWindowLine(reading),
              QStringLiteral("[3A_LIVE_TV_HWDEC_DISABLED_SW] (6s) | MPV: codec=h264 hwdecCfg=no hwdecActive= "
                             "interop=null pixfmt=yuv420p/null srcFps=25.000 vfFps=null dispFps=60.000/null "
                             "voDrop=+5(tot:9) decDrop=+3(tot:3) mistimed=+-10(tot:null) "
                             "voDelayed=+0(tot:not a number) cacheDur=11.5s bufEvents=1 | UI: controllerNotify=12 "
                             "uiFrames=3 buildAvg=8.83ms buildP95=17.00ms buildMax=17.00ms build>6.1ms=2 "
                             "build>16.6ms=1 rasterAvg=18.30ms rasterP95=20.00ms rasterMax=20.00ms "
                             "raster>16.6ms=1 | SYS: RAM=412.3MB unavailable"));
}

TEST(JudderStatisticsTest, ResidentMemoryIsTheSecondStatmFieldInPages) {
    // 2560 pages * 4096 bytes = 10485760 bytes, which is 10 MB at 1048576 bytes each. A missing or
    // non-numeric second field gives no value instead of 0.
    EXPECT_EQ(residentMegabytesFromStatm(QStringLiteral("100000 2560 300 1 0 900 0\n"), 4096), 10.0);
    EXPECT_EQ(residentMegabytesFromStatm(QStringLiteral("100000"), 4096), std::nullopt);
    EXPECT_EQ(residentMegabytesFromStatm(QStringLiteral("100000 x"), 4096), std::nullopt);
    // This process has a resident set, so the text is a number with one decimal.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]+\\.[0-9]$")).match(residentMegabytesText()).hasMatch())
        << residentMegabytesText().toStdString();
}

} // namespace
} // namespace nimbral
