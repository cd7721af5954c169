/*
 * Turns the "episodes" and "seasons" members of an Xtream series reply into ordered seasons whose
 * episodes carry finished stream addresses. buildSeasons indexes the "seasons" entries by number,
 * ranks the episode keys, then hands each list to _parseEpisodeList, which packs the shared season
 * data into a context for parseEpisodes. Malformed entries are skipped, so one bad entry does not
 * lose the rest. One IntakeCuts counter is passed down the whole path and receives shortened texts
 * and dropped addresses. The intermediate tables hold pointers into the reply, which must stay
 * alive and unchanged until the build returns.
 */
#include "infrastructure/xtream/xtream_series_seasons.h"

#include "core/text/number_text.h"
#include "core/text/outside_data_bounds.h"
#include "core/text/percent_codec.h"
#include "core/text/text.h"
#include "infrastructure/xtream/xtream_details_reading.h"
#include "infrastructure/xtream/xtream_library_builder.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace nimbral {

namespace {

using namespace Qt::StringLiterals;
using json::Json;
using xtream_reading::firstPresent;
using xtream_reading::firstPresentText;
using xtream_reading::integerText;
using xtream_reading::memberText;
using xtream_reading::valueText;

// Ranks share one scale with real season numbers: specials come after seasons 1 to 8999, and keys
// that are neither a number nor "specials" come after the specials.
constexpr int64_t kSpecialsRank = 9000;
constexpr int64_t kUnknownKeyRank = 9999;

// Ignores case but not surrounding spaces, so the caller must trim first.
bool isSpecialsKey(QStringView trimmedKey) {
    return text::toLower(trimmedKey) == u"specials";
}

// Season number -> that season's entry of the reply's "seasons" list; a later entry replaces an earlier one.
using SeasonMetadata = std::unordered_map<int64_t, const Json *>;

// The map stores addresses of elements inside the reply, so it must not outlive it. Entries
// without a readable "season_number" are left out, because nothing could look them up.
SeasonMetadata readSeasonMetadata(const Json &reply) {
    SeasonMetadata metadata;
    const Json *seasons = json::member(reply, "seasons");
    if (seasons == nullptr || !seasons->is_array()) return metadata;
    for (const Json &entry : *seasons) {
        if (!entry.is_object()) continue;
        if (const std::optional<int64_t> number = integerText(memberText(entry, "season_number")))
            metadata[*number] = &entry;
    }
    return metadata;
}

// A season without a number has no metadata, which makes its cover and overview empty too.
const Json *metadataFor(const SeasonMetadata &metadata, std::optional<int64_t> number) {
    if (!number) return nullptr;
    const auto found = metadata.find(*number);
    return found == metadata.end() ? nullptr : found->second;
}

// An address no server could take is none.
std::optional<QString> withinAddressBound(std::optional<QString> address, text::IntakeCuts &cuts) {
    // An address of exactly the limit is kept. A missing address passes through without being
    // counted as dropped.
    if (!address || address->size() <= text::kKeptAddressLimit) return address;
    cuts.droppedAddress();
    return std::nullopt;
}

// Prefers "cover_big" over "cover". The builder's default artwork size applies here, while episode
// images ask for a smaller one.
std::optional<QString> seasonCover(const Json *metadata, text::IntakeCuts &cuts) {
    if (metadata == nullptr) return std::nullopt;
    return withinAddressBound(XtreamLibraryBuilder::_normalizeLogo(firstPresentText(*metadata, {"cover_big", "cover"})),
                              cuts);
}

std::optional<QString> seasonOverview(const Json *metadata, text::IntakeCuts &cuts) {
    if (metadata == nullptr) return std::nullopt;
    std::optional<QString> overview = memberText(*metadata, "overview");
    // Empty text becomes none, so a season has either a real overview or no value at all.
    if (overview && overview->isEmpty()) return std::nullopt;
    cuts.bound(overview, text::kShownParagraphLimit);
    return overview;
}

QString specialsName(const Json *metadata) {
    if (metadata != nullptr) {
        const QString name = memberText(*metadata, "name").value_or(QString());
        // A provider name that merely says "Season 0", in any case, tells the viewer nothing and
        // gives way to "Specials". Another name, such as "Extras", is kept.
        if (!name.isEmpty() && text::toLower(name) != u"season 0") return name;
    }
    return u"Specials"_s;
}

// The details record cuts a provider's season name, as it cuts the seasons' count.
QString seasonName(std::optional<int64_t> number, const Json *metadata, const QString &untrimmedKey) {
    // A key that is no number is the sole name available, so it is shown as sent, for example
    // "Bonus".
    if (!number) return untrimmedKey;
    if (*number == 0) return specialsName(metadata);
    return u"Season "_s + QString::number(*number);
}

// What the episodes of one season share. The prefix ends in "/", so an id and extension can be
// appended directly, and cuts must not be null because parseEpisodes dereferences it.
struct EpisodeContext {
    QString streamPrefix; // base + "/series/" + user + "/" + password + "/"
    std::optional<int64_t> seasonNumber;
    // These two are normalised asset keys, not addresses; they are compared with the key of each
    // candidate image.
    std::optional<QString> seasonCoverKey;
    std::optional<QString> seriesPosterKey;
    text::IntakeCuts *cuts;
};

// The episode's own image: the first candidate that is a usable address and is neither the series poster
// nor the season cover under another size or host.
std::optional<QString> episodeArtwork(const Json &element, const Json *info, const EpisodeContext &context) {
    static constexpr std::string_view kInfoKeys[] = {"movie_image", "movie_image_tmdb", "still_path", "episode_image",
                                                     "thumb",       "cover_big",        "cover"};
    // The element itself is not searched for "cover_big" or "cover", unlike its "info" object.
    static constexpr std::string_view kElementKeys[] = {"movie_image", "movie_image_tmdb", "still_path",
                                                        "episode_image", "thumb"};
    // Yields the address when it can serve as the episode's own image, otherwise none so that the
    // search moves on to the next key. A candidate without an asset key cannot be compared and is
    // accepted.
    const auto accept = [&context](const Json &holder, std::string_view key) -> std::optional<QString> {
        std::optional<QString> url =
            withinAddressBound(XtreamLibraryBuilder::_normalizeLogo(memberText(holder, key), u"w300"), *context.cuts);
        if (!url) return std::nullopt;
        const std::optional<QString> assetKey = SeriesEpisode::normalizeArtworkAssetKey(url);
        if (assetKey && context.seriesPosterKey && *assetKey == *context.seriesPosterKey) return std::nullopt;
        if (assetKey && context.seasonCoverKey && *assetKey == *context.seasonCoverKey) return std::nullopt;
        return url;
    };
    // The "info" object goes first: any usable image there wins over those on the element, and
    // within each list the key order decides.
    if (info != nullptr) {
        for (std::string_view key : kInfoKeys)
            if (std::optional<QString> url = accept(*info, key)) return url;
    }
    for (std::string_view key : kElementKeys)
        if (std::optional<QString> url = accept(element, key)) return url;
    return std::nullopt;
}

std::optional<QString> episodeDurationLabel(const Json &info) {
    std::optional<QString> label = memberText(info, "duration");
    // These are placeholders for an unknown length; showing them would suggest an episode of no
    // duration.
    if (!label || label->isEmpty() || *label == u"00:00:00" || *label == u"0") return std::nullopt;
    return label;
}

// Zero and negative numbers become none, so "0" seconds reads as unknown and not as a length.
std::optional<int64_t> positiveIntegerText(const std::optional<QString> &value) {
    const std::optional<int64_t> number = integerText(value);
    if (!number || *number < 1) return std::nullopt;
    return number;
}

std::optional<MediaTechnicalSpecs> probedSpecs(const Json *info, const QString &containerExtension,
                                               text::IntakeCuts &cuts) {
    if (info != nullptr) {
        std::optional<MediaTechnicalSpecs> probed = MediaTechnicalSpecs::fromXtreamProbe(
            {
                .rawVideo = json::member(*info, "video"),
                .rawAudio = json::member(*info, "audio"),
                .rawBitrate = json::member(*info, "bitrate"),
                .containerExtension = containerExtension,
            },
            &cuts);
        if (probed) return probed;
    }
    // With no usable probe data, the container extension alone is still offered as a source for
    // the specs.
    return MediaTechnicalSpecs::fromXtreamProbe({.containerExtension = containerExtension}, &cuts);
}

// Keeps the reply's order. An episode needs an id and an address within the limit; other missing
// fields get a fallback or stay empty.
SeriesEpisodeList parseEpisodes(const Json &episodes, const EpisodeContext &context) {
    text::IntakeCuts &cuts = *context.cuts;
    SeriesEpisodeList accepted;
    if (!episodes.is_array()) return accepted;
    std::unordered_set<QString> seenIds;
    for (const Json &element : episodes) {
        if (!element.is_object()) continue;
        QString id = firstPresentText(element, {"id", "stream_id"}).value_or(QString());
        if (id.isEmpty()) continue;
        QString extension = text::toLower(memberText(element, "container_extension").value_or(QString()));
        // An extension with a slash, such as "video/mp4", would add a path segment to the address,
        // so it is replaced by "mp4" like an empty one.
        if (extension.isEmpty() || extension.contains(u'/')) extension = u"mp4"_s;
        // The id and the extension go into the stream address uncut: a cut one would play another file, so an
        // episode whose address no server could take is left out.
        QString streamUrl = context.streamPrefix + id + u'.' + extension;
        if (streamUrl.size() > text::kKeptAddressLimit) {
            cuts.droppedAddress();
            continue;
        }
        // The first entry with an id wins. The id is recorded after the length check, so an entry
        // dropped for its address does not block a later one with the same id.
        if (!seenIds.insert(id).second) continue;

        const std::optional<int64_t> episodeNumber = integerText(memberText(element, "episode_num"));
        std::optional<int64_t> seasonNumber = integerText(memberText(element, "season"));
        // The episode's own "season" value takes precedence over that of the list it came in, but
        // the episode stays in that list.
        if (!seasonNumber) seasonNumber = context.seasonNumber;
        QString title = cuts.bounded(memberText(element, "title").value_or(QString()), text::kShownNameLimit);
        if (title.isEmpty()) {
            // The fallback counts accepted episodes, not reply positions: with two accepted so
            // far, an untitled and unnumbered one becomes "Episode 3" even if entries between were
            // skipped.
            const int64_t shown = episodeNumber ? *episodeNumber : static_cast<int64_t>(accepted.size()) + 1;
            title = u"Episode "_s + QString::number(shown);
        }

        const Json *info = json::member(element, "info");
        // An "info" of another type, such as an empty list, is treated as missing; the lookups
        // below then use the element alone.
        if (info != nullptr && !info->is_object()) info = nullptr;
        std::optional<QString> poster = episodeArtwork(element, info, context);

        // The poster is copied here, not moved, because hasExplicitThumbnail reads it further down
        // in the same initialiser.
        SeriesEpisode::Fields fields{
            .id = id,
            .seasonNumber = seasonNumber,
            .episodeNumber = episodeNumber,
            .title = std::move(title),
            .streamUrl = std::move(streamUrl),
            .posterUrl = poster,
            .containerExtension = extension,
            .technicalSpecs = probedSpecs(info, extension, cuts),
            .hasExplicitThumbnail = poster.has_value(),
        };
        if (info != nullptr) {
            fields.plot = xtream_reading::nonBlank(firstPresentText(*info, {"plot", "description", "overview"}));
            cuts.bound(fields.plot, text::kShownParagraphLimit);
            fields.durationLabel = episodeDurationLabel(*info);
            cuts.bound(fields.durationLabel, text::kShownNameLimit);
            fields.durationSeconds = positiveIntegerText(memberText(*info, "duration_secs"));
        }
        accepted.emplace_back(std::move(fields));
    }
    return accepted;
}

// One member of the "episodes" object, ready for sorting; the pointer refers into the reply.
struct SeasonKey {
    int64_t rank;
    QString key; // untrimmed
    const Json *episodes;
};

} // namespace

// Sorts by number, not by text: "2" ranks 2 and "10" ranks 10, while "0" and "Specials" both rank
// 9000 and "Bonus" ranks 9999.
int64_t XtreamSeriesSeasons::seasonSortRank(QStringView key) {
    const QString trimmed = text::trim(key);
    if (const std::optional<int64_t> number = text::parseIntegerText(trimmed))
        return *number == 0 ? kSpecialsRank : *number;
    return isSpecialsKey(trimmed) ? kSpecialsRank : kUnknownKeyRank;
}

// Expects a base address without a trailing slash and credentials already percent-encoded, since
// they are joined as they are. The password comes before the user name; both have the same type,
// so swapping them would still compile.
SeriesEpisodeList XtreamSeriesSeasons::_parseEpisodeList(QStringView baseAddress, QStringView encodedPassword,
                                                         QStringView encodedUsername, const json::Json &episodes,
                                                         std::optional<int64_t> seasonNumber,
                                                         const std::optional<QString> &seasonCoverUrl,
                                                         const std::optional<QString> &seriesPosterUrl,
                                                         text::IntakeCuts *cuts) {
    // Stands in when the caller passes no counter, so the code below can count without null
    // checks. It must live until parseEpisodes returns.
    text::IntakeCuts uncounted;
    const EpisodeContext context{
        .streamPrefix = baseAddress.toString() + u"/series/"_s + encodedUsername.toString() + u'/' +
                        encodedPassword.toString() + u'/',
        .seasonNumber = seasonNumber,
        .seasonCoverKey = SeriesEpisode::normalizeArtworkAssetKey(seasonCoverUrl),
        .seriesPosterKey = SeriesEpisode::normalizeArtworkAssetKey(seriesPosterUrl),
        .cuts = cuts ? cuts : &uncounted,
    };
    return parseEpisodes(episodes, context);
}

// Accepts "episodes" as an object keyed by season or as a list of lists; any other form gives no
// seasons. Takes the credentials unencoded and encodes them once for all seasons.
std::vector<SeriesSeason> XtreamSeriesSeasons::buildSeasons(const json::Json &reply, QStringView baseAddress,
                                                            QStringView username, QStringView password,
                                                            const std::optional<QString> &seriesPosterUrl,
                                                            text::IntakeCuts *cuts) {
    text::IntakeCuts uncounted;
    text::IntakeCuts &counted = cuts ? *cuts : uncounted;
    std::vector<SeriesSeason> seasons;
    const Json *episodes = json::member(reply, "episodes");
    if (episodes == nullptr || !(episodes->is_object() || episodes->is_array())) return seasons;

    QString base = baseAddress.toString();
    // The prefix adds its own "/" before "series", so one trailing slash is removed to avoid a
    // double one.
    if (base.endsWith(u'/')) base.chop(1);
    const QString encodedUsername = text::encodeComponent(username);
    const QString encodedPassword = text::encodeComponent(password);
    const SeasonMetadata metadata = readSeasonMetadata(reply);

    const auto addSeason = [&](std::optional<int64_t> number, QString name, const Json &list) {
        const Json *entry = metadataFor(metadata, number);
        std::optional<QString> cover = seasonCover(entry, counted);
        SeriesEpisodeList built =
            _parseEpisodeList(base, encodedPassword, encodedUsername, list, number, cover, seriesPosterUrl, &counted);
        // A season with no accepted episode is left out, even if the "seasons" list describes it.
        if (built.empty()) return;
        seasons.emplace_back(SeriesSeason::Fields{
            .seasonNumber = number,
            .name = std::move(name),
            .overview = seasonOverview(entry, counted),
            .coverUrl = std::move(cover),
            .episodes = std::make_shared<const SeriesEpisodeList>(std::move(built)),
        });
    };

    if (episodes->is_array()) {
        int64_t position = 0;
        for (const Json &element : *episodes) {
            // Counts before the type check, so skipped elements still take a number: a list, a
            // null and a list give Season 1 and Season 3.
            ++position;
            if (!element.is_array()) continue;
            addSeason(position, u"Season "_s + QString::number(position), element);
        }
        return seasons;
    }

    std::vector<SeasonKey> keys;
    keys.reserve(episodes->size());
    for (const auto &[key, value] : episodes->items()) {
        QString keyText = json::keyText(key);
        // Braced initialisers run left to right, so the rank is computed before the key text is
        // moved away. Changing the member order of SeasonKey would break this.
        keys.push_back({seasonSortRank(keyText), std::move(keyText), &value});
    }
    std::stable_sort(keys.begin(), keys.end(), [](const SeasonKey &a, const SeasonKey &b) {
        // Equal ranks fall back to the key text, which gives "01" before "1". Such keys are not
        // merged; each can become its own season.
        if (a.rank != b.rank) return a.rank < b.rank;
        return a.key < b.key;
    });
    for (const SeasonKey &key : keys) {
        if (!key.episodes->is_array()) continue;
        const QString trimmed = text::trim(key.key);
        std::optional<int64_t> number = text::parseIntegerText(trimmed);
        // A "specials" key counts as season 0, so it finds the metadata entry numbered 0 and is
        // named by the same rule as a "0" key.
        if (!number && isSpecialsKey(trimmed)) number = 0;
        addSeason(number, seasonName(number, metadataFor(metadata, number), key.key), *key.episodes);
    }
    return seasons;
}

// Takes the first episode, in season and then episode order, whose specs report verified stream
// data. Specs without it are passed over, so the result can be none even when episodes have specs.
std::optional<MediaTechnicalSpecs>
XtreamSeriesSeasons::technicalSpecsFromEpisodes(const std::vector<SeriesSeason> &seasons) {
    for (const SeriesSeason &season : seasons) {
        for (const SeriesEpisode &episode : season.episodes()) {
            if (episode.technicalSpecs() && episode.technicalSpecs()->hasVerifiedStreamSpecs())
                return episode.technicalSpecs();
        }
    }
    return std::nullopt;
}

} // namespace nimbral
