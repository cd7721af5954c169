/*
 * Builds a details record for one series or one movie from the body of a details reply. The body
 * is decoded to a JSON object, the record is seeded from the catalogue item, and members of "info"
 * then replace a seeded value only where they hold something usable. The order of steps matters:
 * the poster is settled before the backdrops, which are compared with it, and the cuts from the
 * cast are stored before the probe and the seasons add theirs. Technical specs come from "info"
 * first and from a fallback after that.
 */
#include "infrastructure/xtream/xtream_details_parser.h"

#include "core/regex/regex.h"
#include "core/text/text.h"
#include "domain/models/cast_member.h"
#include "domain/models/series_episode.h"
#include "infrastructure/xtream/xtream_details_reading.h"
#include "infrastructure/xtream/xtream_exception.h"
#include "infrastructure/xtream/xtream_library_builder.h"
#include "infrastructure/xtream/xtream_series_seasons.h"

#include <utility>

namespace nimbral {

namespace {

using namespace Qt::StringLiterals;
using json::Json;
using xtream_reading::firstPresent;
using xtream_reading::firstPresentText;
using xtream_reading::isNotBlank;
using xtream_reading::memberText;
using xtream_reading::nonBlank;

// Two pairs of texts: the "invalid" pair is for a body that cannot be parsed, the "unexpected"
// pair for one that parses but is not an object, such as "[]".
struct ReplyFailures {
    QString invalidTitle;
    QString invalidMessage;
    QString unexpectedTitle;
    QString unexpectedMessage;
};

const ReplyFailures kSeriesFailures{
    u"Invalid Series Details Response"_s,
    u"Failed to parse series seasons and episodes from server."_s,
    u"Unexpected Series Info Format"_s,
    u"The server returned an unrecognized series info payload."_s,
};

const ReplyFailures kMovieFailures{
    u"Invalid Movie Details Response"_s,
    u"Failed to parse movie metadata from server."_s,
    u"Unexpected Movie Info Format"_s,
    u"The server returned an unrecognized VOD info payload."_s,
};

// Both parse functions start here, so everything after it may rely on an object at the top level.
// The body goes through preparedReplyUtf8 first, which removes a U+FEFF mark and outer white
// space.
Json decodeReplyObject(const QString &body, const ReplyFailures &failures, const json::StopRequested &stopRequested) {
    json::ParseResult parsed = json::parseLenient(xtream_reading::preparedReplyUtf8(body), stopRequested);
    if (!parsed.ok()) throw XtreamException(failures.invalidTitle, failures.invalidMessage);
    if (!parsed.value.is_object()) throw XtreamException(failures.unexpectedTitle, failures.unexpectedMessage);
    // The explicit move is needed: a member of a local is not moved by a plain return, and the
    // whole tree would be copied.
    return std::move(parsed.value);
}

// Gives nullptr when "info" is missing or of another type, for example an empty list, and the
// callers then keep the item's own values. The pointer leads into `reply`, which must outlive it.
const Json *infoObject(const Json &reply) {
    const Json *info = json::member(reply, "info");
    return info != nullptr && info->is_object() ? info : nullptr;
}

// A provider's "0" or "0.0" means it has no rating, so the item's own stays.
void replaceRating(std::optional<QString> &rating, const Json &info) {
    // The comparison is on trimmed text, so the number 0 and the string "0" count alike, and a
    // JSON 0.0 arrives as "0.0".
    const std::optional<QString> given = memberText(info, "rating");
    if (isNotBlank(given) && *given != u"0" && *given != u"0.0") rating = given;
}

// An empty or missing value in the reply leaves the field alone, so the catalogue item's text
// survives it.
void replaceWhenNotBlank(std::optional<QString> &field, const std::optional<QString> &given) {
    if (isNotBlank(given)) field = given;
}

// Used where a plain "0" stands for no value, as in the run time: "0" gives none, "45" stays "45".
std::optional<QString> nonBlankNorZero(const std::optional<QString> &value) {
    if (!isNotBlank(value) || *value == u"0") return std::nullopt;
    return value;
}

// The facts every details reply shares, read from its "info" object.
struct InfoFacts {
    std::optional<QString> director;
    CastMemberList castMembers;
    std::optional<QString> country;
    std::optional<QString> ageRating;
    std::optional<QString> episodeRunTimeMinutes;
    std::optional<QString> trailerUrl;
    text::IntakeCuts cuts; // of the cast
};

// Gathers what series and movies read in the same way. The credits within "info" win; the reply's
// top level is asked only when they are missing or null there.
InfoFacts readInfoFacts(const Json &reply, const Json &info) {
    // Stands in for missing members, since parseFromProvider takes references. It must live as
    // long as the references `rawOf` gives out.
    const Json none;
    const Json *credits = firstPresent(info, {"credits"});
    if (credits == nullptr) credits = firstPresent(reply, {"credits", "cast"});
    const auto rawOf = [&none](const Json *value) -> const Json & { return value != nullptr ? *value : none; };

    // "mpaa_rating" is asked only when "age" is missing or blank.
    std::optional<QString> age = memberText(info, "age");
    if (!isNotBlank(age)) age = memberText(info, "mpaa_rating");

    // Filled through the pointer while the cast is parsed, so it may be moved into the result only
    // after that call.
    text::IntakeCuts cuts;
    CastMemberList castMembers = CastMember::parseFromProvider(
        rawOf(json::member(info, "cast")), rawOf(json::member(info, "actors")), rawOf(credits), &cuts);
    return InfoFacts{
        .director = nonBlank(memberText(info, "director")),
        .castMembers = std::move(castMembers),
        .country = nonBlank(memberText(info, "country")),
        .ageRating = nonBlankNorZero(age),
        .episodeRunTimeMinutes = nonBlankNorZero(memberText(info, "episode_run_time")),
        .trailerUrl = firstPresentText(info, {"youtube_trailer", "trailer"}),
        .cuts = std::move(cuts),
    };
}

// The reply's backdrops first, then the item's own when it is not the poster under another size.
QStringList collectBackdrops(const Json &reply, const Json &info, const std::optional<QString> &posterUrl,
                             const std::optional<QString> &itemBackdropUrl) {
    // An empty list under one of these keys counts as present, so the top level is asked only when
    // all three are missing or null.
    const Json *raw = firstPresent(info, {"backdrop_path", "backdrop", "fanart"});
    if (raw == nullptr) raw = json::member(reply, "backdrop_path");
    // Already free of repeats.
    QStringList backdrops = XtreamLibraryBuilder::_extractBackdropUrls(raw, posterUrl);
    // Uses the same size as _extractBackdropUrls, so one relative path gives the same address on
    // both sides and `contains` finds the repeat.
    const std::optional<QString> itemBackdrop = XtreamLibraryBuilder::_normalizeLogo(itemBackdropUrl, u"w1280");
    if (itemBackdrop && !SeriesEpisode::isSameArtworkAsset(itemBackdrop, posterUrl) &&
        !backdrops.contains(*itemBackdrop))
        backdrops << *itemBackdrop;
    return backdrops;
}

// The check comes first because QStringList::first() must not be called on an empty list.
std::optional<QString> firstOf(const QStringList &list) {
    if (list.isEmpty()) return std::nullopt;
    return list.first();
}

// Only the first key that is not null counts. When its value does not normalise to an address, the
// poster stays as it was.
void replacePoster(std::optional<QString> &poster, const Json &info, std::initializer_list<std::string_view> keys) {
    if (std::optional<QString> url = XtreamLibraryBuilder::_normalizeLogo(firstPresentText(info, keys)))
        poster = std::move(url);
}

// The members are passed as pointers into `info`, nullptr for a missing one, so `info` has to stay
// alive during the call. Cuts are reported into the caller's `cuts`.
std::optional<MediaTechnicalSpecs> probeOf(const Json &info, std::optional<QString> containerExtension,
                                           text::IntakeCuts &cuts) {
    return MediaTechnicalSpecs::fromXtreamProbe(
        {
            .rawVideo = json::member(info, "video"),
            .rawAudio = json::member(info, "audio"),
            .rawBitrate = json::member(info, "bitrate"),
            .containerExtension = std::move(containerExtension),
        },
        &cuts);
}

// The first four-digit year from 1900 to 2099 in the text, else the whole text ("MCMXC" stays as written).
QString yearFrom(const QString &text) {
    // The word boundaries ask for a year standing on its own: "2019-05-01" gives "2019", while
    // "20190501" has no match and is returned whole.
    NIMBRAL_FIXED_REGEX(yearPattern, "\\b(19\\d{2}|20\\d{2})\\b", Regex::Flag::None);
    const RegexMatch found = yearPattern.match(text);
    return found.matched ? found.group(1) : text;
}

} // namespace

// Lays the reply over the catalogue item, then builds the seasons from the same reply. `series`
// must not be null, as it is read without a check.
SeriesDetails XtreamDetailsParser::parseSeriesDetailsResponseSync(QString baseAddress, QString body, QString password,
                                                                  SeriesItemPtr series, QString username,
                                                                  const json::StopRequested &stopRequested) {
    // Must stay alive to the end of the function: `info` and the values read through it point into
    // this tree.
    const Json reply = decodeReplyObject(body, kSeriesFailures, stopRequested);
    const SeriesItem &item = *series;
    SeriesDetails::Fields fields{
        .series = series,
        .plot = item.plot(),
        .genre = item.genre(),
        .releaseDate = item.releaseDate(),
        .rating = item.rating(),
        .posterUrl = item.posterUrl(),
    };

    // Without an "info" object the seeded values stay, and the seasons below are still built.
    if (const Json *info = infoObject(reply)) {
        replaceWhenNotBlank(fields.plot, firstPresentText(*info, {"plot", "description"}));
        replaceWhenNotBlank(fields.genre, memberText(*info, "genre"));
        replaceWhenNotBlank(fields.releaseDate,
                            firstPresentText(*info, {"releaseDate", "release_date", "releasedate"}));
        replaceRating(fields.rating, *info);
        InfoFacts facts = readInfoFacts(reply, *info);
        fields.director = std::move(facts.director);
        fields.castMembers = std::move(facts.castMembers);
        fields.country = std::move(facts.country);
        fields.ageRating = std::move(facts.ageRating);
        fields.episodeRunTimeMinutes = std::move(facts.episodeRunTimeMinutes);
        fields.trailerUrl = std::move(facts.trailerUrl);
        // This assignment replaces the whole value, so it has to come before probeOf and
        // buildSeasons, which add to `fields.intakeCuts`.
        fields.intakeCuts = std::move(facts.cuts);
        // The poster has to be final here, because collectBackdrops leaves out pictures that match
        // it and buildSeasons receives it too.
        replacePoster(fields.posterUrl, *info, {"cover", "cover_big"});
        fields.backdropUrls = collectBackdrops(reply, *info, fields.posterUrl, item.backdropUrl());
        fields.backdropUrl = firstOf(fields.backdropUrls);
        fields.technicalSpecs = probeOf(*info, std::nullopt, fields.intakeCuts);
    } else {
        fields.castMembers = CastMemberList{};
    }

    // Reads the whole reply rather than "info", with the address and credentials passed along for
    // the episodes.
    fields.seasons =
        XtreamSeriesSeasons::buildSeasons(reply, baseAddress, username, password, fields.posterUrl, &fields.intakeCuts);
    // Needs the finished seasons. A probe found in "info" takes precedence over what the episodes
    // tell.
    if (!fields.technicalSpecs) fields.technicalSpecs = XtreamSeriesSeasons::technicalSpecsFromEpisodes(fields.seasons);
    return SeriesDetails(std::move(fields));
}

// Follows the same course as the series version, with a container extension and a duration in
// place of seasons. `movie` must not be null.
VodDetails XtreamDetailsParser::parseVodDetailsResponseSync(QString body, VodItemPtr movie,
                                                            const json::StopRequested &stopRequested) {
    const Json reply = decodeReplyObject(body, kMovieFailures, stopRequested);
    const VodItem &item = *movie;

    // Settled first, because both the probe and the fallback at the end use it. The reply's value
    // wins when it is not empty, in lower case: "MKV" becomes "mkv".
    QString containerExtension = item.containerExtension();
    if (const Json *movieData = json::member(reply, "movie_data"); movieData && movieData->is_object()) {
        const QString given = text::toLower(memberText(*movieData, "container_extension").value_or(QString()));
        if (!given.isEmpty()) containerExtension = given;
    }

    VodDetails::Fields fields{
        .movie = movie,
        .plot = item.plot(),
        .genre = item.genre(),
        .releaseYear = item.displayYear(),
        .durationLabel = item.durationLabel(),
        .rating = item.rating(),
        .posterUrl = item.posterUrl(),
    };

    const Json *info = infoObject(reply);
    if (info != nullptr) {
        fields.originalName = nonBlank(memberText(*info, "o_name"));
        replaceWhenNotBlank(fields.plot, firstPresentText(*info, {"plot", "description"}));
        replaceWhenNotBlank(fields.genre, memberText(*info, "genre"));

        // The pointer is kept beside its text because its presence decides whether "year" is
        // asked. With "2019-05-01" the release date keeps the full text and the release year
        // becomes "2019".
        const Json *releaseValue = firstPresent(*info, {"releasedate", "releaseDate", "release_date"});
        const std::optional<QString> releaseText = xtream_reading::valueText(releaseValue);
        fields.releaseDate = nonBlank(releaseText);
        // "year" speaks only when the reply gives no release date at all; an empty date keeps the item's year.
        const std::optional<QString> yearText = releaseValue != nullptr ? releaseText : memberText(*info, "year");
        if (isNotBlank(yearText)) fields.releaseYear = yearFrom(*yearText);

        replaceRating(fields.rating, *info);
        // "00:00:00" and "0" count as no duration, so the item's label stays.
        const std::optional<QString> duration = memberText(*info, "duration");
        if (isNotBlank(duration) && *duration != u"00:00:00" && *duration != u"0") fields.durationLabel = duration;
        // Kept apart from the label. "5400" gives 5400 seconds; zero, a negative number or a
        // fraction leaves the field unset.
        if (const std::optional<int64_t> seconds = xtream_reading::integerText(memberText(*info, "duration_secs"));
            seconds && *seconds >= 1)
            fields.durationSeconds = seconds;

        InfoFacts facts = readInfoFacts(reply, *info);
        fields.episodeRunTimeMinutes = std::move(facts.episodeRunTimeMinutes);
        fields.director = std::move(facts.director);
        fields.castMembers = std::move(facts.castMembers);
        fields.country = std::move(facts.country);
        fields.ageRating = std::move(facts.ageRating);
        fields.trailerUrl = std::move(facts.trailerUrl);
        fields.intakeCuts = std::move(facts.cuts);
        replacePoster(fields.posterUrl, *info, {"cover_big", "movie_image", "cover"});
        fields.backdropUrls = collectBackdrops(reply, *info, fields.posterUrl, item.backdropUrl());
        fields.backdropUrl = firstOf(fields.backdropUrls);
        // The extension is passed as a copy, since the fallback below may still need it.
        fields.technicalSpecs = probeOf(*info, containerExtension, fields.intakeCuts);
    } else {
        fields.castMembers = CastMemberList{};
    }
    // Reached with no specs when "info" is missing or its probe gave none; the container extension
    // alone is used then.
    if (!fields.technicalSpecs)
        fields.technicalSpecs =
            MediaTechnicalSpecs::fromXtreamProbe({.containerExtension = containerExtension}, &fields.intakeCuts);
    return VodDetails(std::move(fields));
}

} // namespace nimbral
