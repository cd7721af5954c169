// Movie details: how long a "get_vod_info" reply takes to read when its "info" object holds a great many members,
// as a stranger's portal may send.
//
//   xtream_details_bench                                           10,000, 100,000 and 1,000,000 members; backdrops
//   xtream_details_bench --benchmark_filter='parseVodDetails/10000$'
//
// parseVodDetails/N: one reply whose "info" holds N filler members beside the ones the page shows (about 19 bytes a
// member), decoded from UTF-8 as the client receives it, read by XtreamDetailsParser as the details worker does.
// backdrops/N: one reply whose "backdrop_path" lists N distinct addresses.

#include "domain/models/vod_item.h"
#include "infrastructure/xtream/xtream_details_parser.h"

#include <QString>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace Qt::StringLiterals;

QString replyWithInfoMembers(int members) {
    QByteArray body = R"({"movie_data":{"container_extension":"mkv"},"info":{"plot":"A plot","genre":"Drama")";
    for (int i = 0; i < members; ++i)
        body += ",\"member" + QByteArray::number(i) + "\":" + QByteArray::number(i);
    body += R"(,"releasedate":"2019-05-01","cast":"Ann as Lead"}})";
    return QString::fromUtf8(body);
}

QString replyWithBackdrops(int addresses) {
    QByteArray body = R"({"movie_data":{"container_extension":"mkv"},"info":{"plot":"A plot","backdrop_path":[)";
    for (int i = 0; i < addresses; ++i)
        body += (i == 0 ? "\"" : ",\"") + QByteArray("https://img.example/b/") + QByteArray::number(i) + ".jpg\"";
    body += "]}}";
    return QString::fromUtf8(body);
}

std::shared_ptr<const nimbral::VodItem> benchMovie() {
    return std::make_shared<const nimbral::VodItem>(nimbral::VodItem::Fields{
        .id = u"xtream_vod_9"_s,
        .vodStreamId = u"9"_s,
        .name = u"Film"_s,
        .containerExtension = u"mp4"_s,
        .isXtream = true,
    });
}

void readReply(benchmark::State &state, const QString &body) {
    const auto movie = benchMovie();
    for (auto _ : state) {
        const nimbral::VodDetails details = nimbral::XtreamDetailsParser::parseVodDetailsResponseSync(body, movie);
        benchmark::DoNotOptimize(details.plot());
    }
    state.counters["reply_mb"] = static_cast<double>(body.toUtf8().size()) / 1048576.0;
}

void parseVodDetails(benchmark::State &state) {
    readReply(state, replyWithInfoMembers(static_cast<int>(state.range(0))));
    state.counters["members"] = static_cast<double>(state.range(0));
}

void backdrops(benchmark::State &state) {
    readReply(state, replyWithBackdrops(static_cast<int>(state.range(0))));
}

BENCHMARK(parseVodDetails)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(backdrops)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
