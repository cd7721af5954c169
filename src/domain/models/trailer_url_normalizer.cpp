/*
 * Turns the text of a trailer field into a playable address, and finds the YouTube video id in a
 * bare id or an address. normalize() sorts out placeholders, then either cleans an http(s) address
 * or builds a watch page address from a bare id. extractYoutubeVideoId() does not depend on it,
 * but understands the watch addresses it builds. Both accept an id only if it passes isVideoId().
 */
#include "domain/models/trailer_url_normalizer.h"

#include "core/regex/regex.h"
#include "core/text/percent_codec.h"
#include "core/text/text.h"
#include "core/uri/uri.h"

#include <QStringList>

namespace nimbral {

namespace {

constexpr QStringView kWatchPageBase = u"https://www.youtube.com/watch?v=";
constexpr QStringView kShortLinkHost = u"youtu.be";
constexpr QStringView kMainDomain = u"youtube.com";
constexpr QStringView kNoCookieDomain = u"youtube-nocookie.com";

// Checks the form alone, not whether such a video exists. The anchors matter: without them a
// longer text containing 11 fitting characters would pass.
bool isVideoId(QStringView text) {
    NIMBRAL_FIXED_REGEX(videoId, "^[a-zA-Z0-9_-]{11}$", Regex::Flag::None);
    return videoId.test(text);
}

bool isPlaceholder(const QString &lowered) {
    return lowered == u"0" || lowered == u"null" || lowered == u"none" || lowered == u"n/a" || lowered == u"false";
}

// The character before the domain must be a dot, so "m.youtube.com" matches (13 - 11 - 1 = 1, the
// dot) and "notyoutube.com" does not. The size check keeps that index from going below zero.
bool isDomainOrSubdomain(const QString &host, QStringView domain) {
    return host == domain || (host.endsWith(domain) && host.size() > domain.size() &&
                              host.at(host.size() - domain.size() - 1) == QLatin1Char('.'));
}

// The query without its "autoplay" parameters, the others kept as written and in order.
std::optional<QString> queryWithoutAutoplay(const QString &query) {
    // Works on the raw text, because decoding and encoding again could change the parameters that
    // stay: "a=1&autoplay=1&b=%20" becomes "a=1&b=%20".
    QStringList kept;
    for (const QString &pair : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        // A pair without "=" is all key, so a bare "autoplay" is removed too.
        const QStringView key = equals < 0 ? QStringView(pair) : QStringView(pair).left(equals);
        // The key is decoded for the comparison only, so "auto%70lay" is also removed. Case
        // counts: "AutoPlay" stays.
        if (text::percentDecodeLenient(key, true) != u"autoplay") kept.append(pair);
    }
    if (kept.isEmpty()) return std::nullopt;
    return kept.join(QLatin1Char('&'));
}

bool hasAutoplayParameter(const Uri &uri) {
    for (const auto &item : uri.queryItems()) {
        if (item.first == u"autoplay") return true;
    }
    return false;
}

} // namespace

std::optional<QString> TrailerUrlNormalizer::normalize(const std::optional<QString> &raw) {
    if (!raw) return std::nullopt;
    const QString t = text::trim(*raw);
    if (t.isEmpty()) return std::nullopt;
    const QString lowered = text::toLower(t);
    if (isPlaceholder(lowered)) return std::nullopt;

    // The lowered copy serves only for tests like this one. Parsing and the id check use the
    // original text, since paths, queries and video ids are case-sensitive.
    if (lowered.startsWith(u"http://") || lowered.startsWith(u"https://")) {
        const std::optional<Uri> parsed = Uri::parse(t);
        if (!parsed) return std::nullopt;
        const Uri uri = parsed->normalized();
        if (uri.scheme() != u"http" && uri.scheme() != u"https") return std::nullopt;
        // The dot rule refuses single-label hosts such as "localhost".
        if (uri.host().isEmpty() || !uri.host().contains(QLatin1Char('.'))) return std::nullopt;
        // Without the parameter the query is not rebuilt, which would drop empty pairs, as in
        // "a=1&&b=2".
        if (!hasAutoplayParameter(uri)) return uri.toString();
        return uri.withQuery(queryWithoutAutoplay(uri.query().value_or(QString()))).toString();
    }
    if (isVideoId(t)) return kWatchPageBase.toString() + t;
    return std::nullopt;
}

std::optional<QString> TrailerUrlNormalizer::extractYoutubeVideoId(QStringView text) {
    const QString t = text::trim(text);
    if (t.isEmpty()) return std::nullopt;
    if (isVideoId(t)) return t;

    // Any scheme will do here, unlike in normalize(), as long as the address is absolute and has a
    // host.
    const std::optional<Uri> uri = Uri::parse(t);
    if (!uri || !uri->isAbsolute() || uri->host().isEmpty()) return std::nullopt;
    const QString host = text::toLower(uri->host());
    const QStringList segments = uri->pathSegments();

    if (host == kShortLinkHost || host == QStringLiteral("www.") + kShortLinkHost.toString()) {
        // On the short host the id is the first path segment, and the answer is final: a "v"
        // parameter is not tried.
        if (segments.isEmpty()) return std::nullopt;
        const QString candidate = text::trim(segments.first());
        return isVideoId(candidate) ? std::optional<QString>(candidate) : std::nullopt;
    }

    if (isDomainOrSubdomain(host, kMainDomain) || isDomainOrSubdomain(host, kNoCookieDomain)) {
        // The path is not checked for a "v" parameter. If its value is no valid id, the search
        // goes on with the path.
        if (const std::optional<QString> v = uri->queryValue(u"v")) {
            const QString candidate = text::trim(*v);
            if (isVideoId(candidate)) return candidate;
        }
        // In "/embed/<id>" the kind is segment 0 and the id segment 1; further segments are
        // ignored.
        if (segments.size() >= 2) {
            const QString kind = text::toLower(segments[0]);
            const QString candidate = text::trim(segments[1]);
            if ((kind == u"embed" || kind == u"shorts" || kind == u"v" || kind == u"live") && isVideoId(candidate)) {
                return candidate;
            }
        }
    }
    return std::nullopt;
}

} // namespace nimbral
