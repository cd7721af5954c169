/*
 * Builds a fixed M3U text, one entry per channel number, and can parse it on a background worker.
 * Group, address, quality and logo all follow from the channel number, so equal settings and
 * sample addresses give the same text each time. The generating step is synchronous and touches no
 * shared mutable state, which lets the worker run it together with the parser.
 */
#include "infrastructure/playlist/synthetic_playlist_generator.h"

#include "core/async/worker.h"
#include "infrastructure/playlist/m3u_parser.h"

#include <QStringView>
#include <array>

namespace nimbral {

namespace {

// Entries take these in turn, so 10,000 channels put 400 in each group. Each text must start with
// a prefix of kGroupNumberLength characters, because the channel name is cut there.
constexpr std::array<QStringView, 25> kGroups{
    u"01 \u2022 Benchmark Live News",
    u"02 \u2022 Benchmark Sports HD",
    u"03 \u2022 Benchmark Cinema & Premieres",
    u"04 \u2022 Benchmark Documentary",
    u"05 \u2022 Benchmark Science & Tech",
    u"06 \u2022 Benchmark Kids & Family",
    u"07 \u2022 Benchmark Music & Concerts",
    u"08 \u2022 Benchmark Entertainment",
    u"09 \u2022 Benchmark Regional North",
    u"10 \u2022 Benchmark Regional South",
    u"11 \u2022 Benchmark Regional East",
    u"12 \u2022 Benchmark Regional West",
    u"13 \u2022 Benchmark Lifestyle & Travel",
    u"14 \u2022 Benchmark Culinary Arts",
    u"15 \u2022 Benchmark History & Culture",
    u"16 \u2022 Benchmark Nature & Wildlife",
    u"17 \u2022 Benchmark Automotive & Motorsport",
    u"18 \u2022 Benchmark Esports & Gaming",
    u"19 \u2022 Benchmark Business & Finance",
    u"20 \u2022 Benchmark Weather & Radar",
    u"21 \u2022 Benchmark Classic Television",
    u"22 \u2022 Benchmark Comedy Centralities",
    u"23 \u2022 Benchmark International Feeds",
    u"24 \u2022 Benchmark Public Affairs",
    u"25 \u2022 Benchmark UHD 4K Test Feeds",
};

// "01 • " and its like: two digits, a space, a bullet and a space.
constexpr qsizetype kGroupNumberLength = 5;

// The test for 5 comes first, so 10 is 4K UHD although it is even. As the group count is a
// multiple of 5, groups 05, 10, 15, 20 and 25 hold only 4K UHD channels, while the others
// alternate between the two lower qualities.
QStringView qualityOf(int i) {
    if (i % 5 == 0) return u"4K UHD";
    return i % 2 == 1 ? QStringView(u"720p HD") : QStringView(u"1080p FHD");
}

} // namespace

QString SyntheticPlaylistGenerator::generateRawM3uSync(const SyntheticPlaylistSettings &settings) {
    const QStringList addresses = BuiltInSamples::workingSampleUrls(settings.samples);
    const QString logoPrefix = QStringLiteral(" tvg-logo=\"https://") + settings.logoHost + QStringLiteral("/logo_");
    QString text;
    text.reserve(kChannelCount * 300);
    text += u"#EXTM3U\n";
    for (int i = 1; i <= kChannelCount; ++i) {
        const QStringView group = kGroups[static_cast<std::size_t>((i - 1) % kGroups.size())];
        // The list must not be empty, since its size is the divisor.
        const QString &address = addresses[(i - 1) % addresses.size()];
        const QString number = QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0'));
        QString name = QStringLiteral("[SYNTHETIC #") + number + QStringLiteral("] ");
        // Channel 2 becomes "[SYNTHETIC #00002] Benchmark Sports HD 1080p FHD"; its group-title
        // keeps the "02 • " in front.
        name += group.sliced(kGroupNumberLength);
        name += u' ';
        name += qualityOf(i);
        text += u"#EXTINF:-1 tvg-id=\"syn.bench.";
        text += number;
        text += u"\" tvg-name=\"";
        text += name;
        text += u'"';
        // Odd channels carry no tvg-logo attribute, so the parser meets both forms.
        if (i % 2 == 0) {
            text += logoPrefix;
            text += QString::number(i);
            text += u".png\"";
        }
        text += u" group-title=\"";
        text += group;
        text += u"\",";
        text += name;
        text += u'\n';
        text += address;
        text += u'\n';
    }
    return text;
}

QCoro::Task<PlaylistDocumentPtr> SyntheticPlaylistGenerator::generateAndParseAsync(SyntheticPlaylistSettings settings) {
    // The closure owns the settings, so the worker doesn't depend on the caller's copy.
    auto generateAndParse = [settings = std::move(settings)]() {
        return M3uParser().parseSync(generateRawM3uSync(settings),
                                     QStringLiteral("synthetic://benchmark/10000-channels (UI & Parser Stress Test)"),
                                     PlaylistSourceType::syntheticBenchmark,
                                     QStringLiteral("Synthetic 10000-Channel Stress Benchmark"), std::nullopt, true);
    };
    co_return co_await async::onWorker(std::move(generateAndParse));
}

} // namespace nimbral
