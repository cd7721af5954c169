// The channel list's rows model on the UI thread when the flags of a shown list change.
//
//   channel_rows_bench
//
// favouritesChange   a list of 10,000 or 100,000 channels; each step exchanges N favourites for N others (a click
//                    changes 1, a companion sync hundreds), so 2 × N rows are announced changed. The model makes
//                    one pass over the rows whatever N: the time may grow with the rows, not with rows × N.

#include "core/time/clock.h"
#include "presentation/widgets/live/channel_rows_model.h"

#include <benchmark/benchmark.h>

namespace {

using namespace nimbral;

ChannelListPtr numberedChannels(int count) {
    auto channels = std::make_shared<ChannelList>();
    channels->reserve(std::size_t(count));
    for (int row = 0; row < count; ++row) {
        Channel::Fields fields;
        fields.id = QStringLiteral("channel_%1").arg(row);
        fields.name = QStringLiteral("Channel %1").arg(row);
        channels->push_back(std::make_shared<const Channel>(std::move(fields)));
    }
    return channels;
}

// N favourites spread over the list, starting at `first`.
IdSet spreadFavourites(int rows, int count, int first) {
    IdSet ids;
    const int step = std::max(1, rows / std::max(1, count));
    for (int i = 0; i < count; ++i)
        ids.insert(QStringLiteral("channel_%1").arg((first + i * step) % rows));
    return ids;
}

void favouritesChange(benchmark::State &state) {
    const int rows = int(state.range(0));
    const int changed = int(state.range(1));
    const ChannelListPtr channels = numberedChannels(rows);
    const IdSet even = spreadFavourites(rows, changed, 0);
    const IdSet odd = spreadFavourites(rows, changed, 1);
    ChannelRowsModel model(std::make_shared<SystemClock>(), {});
    model.setRows(channels, QString(), QString(), even);
    int announced = 0;
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&announced] { ++announced; });
    bool toOdd = true;
    for (auto _ : state) {
        model.setRows(channels, QString(), QString(), toOdd ? odd : even);
        toOdd = !toOdd;
    }
    state.counters["rows_announced_per_step"] =
        benchmark::Counter(double(announced) / double(state.iterations()), benchmark::Counter::kDefaults);
}

BENCHMARK(favouritesChange)
    ->ArgsProduct({{10'000, 100'000}, {1, 8, 100, 500}})
    ->ArgNames({"rows", "favourites"})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
