/*
 * Recognises Xtream accounts inside playlist and stream addresses and gives a short,
 * credential-free form of a server address. Both recognisers cut and validate the text first, then
 * take the path apart: what precedes the account part becomes the server's path prefix, and
 * serverAddress() puts the address together again. The two tryExtract functions also register the
 * user name and password for redaction, while recognizeXtreamInM3uUrl() has no such side effect.
 */
#include "domain/models/xtream_credentials.h"

#include "core/regex/regex.h"
#include "core/security/url_sanitizer.h"
#include "core/text/text.h"

#include <QStringList>
#include <algorithm>
#include <array>

namespace nimbral {

namespace {

// Leading segments of ordinary media paths that look like "user/password/1234.mp4" but carry no account.
constexpr std::array<std::u16string_view, 16> kNonAccountSegments{
    u"videos", u"streaming", u"examples", u"hls",    u"content", u"k8s",      u"features", u"stable",
    u"video",  u"live",      u"movie",    u"series", u"channel", u"channels", u"iptv",     u"play"};

bool isNonAccountSegment(QStringView segment) {
    const QString lower = text::toLower(segment);
    for (std::u16string_view word : kNonAccountSegments) {
        if (lower == QStringView(word.data(), static_cast<qsizetype>(word.size()))) return true;
    }
    return false;
}

// Drops the gaps left by doubled or trailing slashes, so "/a//b/" counts as two segments and
// positions can be counted from the end.
QStringList nonEmptyPathSegments(const Uri &uri) {
    QStringList segments = uri.pathSegments();
    segments.removeIf([](const QString &segment) { return segment.isEmpty(); });
    return segments;
}

QString serverAddress(const QString &cutText, const Uri &uri, const QStringList &prefixSegments) {
    const std::optional<int> port = UrlSanitizer::extractExplicitPort(cutText, uri);
    QString address = uri.scheme() + QStringLiteral("://") + uri.encodedHost();
    if (port) address += u':' + QString::number(*port);
    if (!prefixSegments.isEmpty()) address += u'/' + prefixSegments.join(u'/');
    return address;
}

// Query values by key: first-appearance order, the last value of a repeated key.
struct QueryParameters {
    QList<QPair<QString, QString>> entries;

    explicit QueryParameters(const Uri &uri) {
        for (const auto &item : uri.queryItems(true)) {
            auto existing =
                std::find_if(entries.begin(), entries.end(), [&](const auto &e) { return e.first == item.first; });
            if (existing == entries.end()) {
                entries.append({item.first, item.second});
            } else {
                // Overwrites in place, so a repeated key keeps its first position but takes its
                // last value.
                existing->second = item.second;
            }
        }
    }

    // The exact key, else the first key equal to `name` after lower-casing.
    std::optional<QString> value(QStringView name) const {
        // The exact spelling is tried over the whole list first, so "username" beats an earlier
        // "UserName". `name` must be lower-case, because the second pass lowers just the key.
        for (const auto &[key, value] : entries) {
            if (key == name) return value;
        }
        for (const auto &[key, value] : entries) {
            if (text::toLower(key) == name) return value;
        }
        return std::nullopt;
    }
};

} // namespace

QString XtreamCredentials::serverHostSummary() const {
    const std::optional<Uri> parsed = Uri::parse(serverUrl);
    if (!parsed || parsed->host().isEmpty()) return QStringLiteral("Xtream Server");
    const Uri uri = parsed->normalized();
    const std::optional<int> port = UrlSanitizer::extractExplicitPort(serverUrl, uri);
    QString path = uri.path();
    if (path.endsWith(u'/')) path.chop(1);
    return uri.scheme() + QStringLiteral("://") + uri.encodedHost() +
           (port ? u':' + QString::number(*port) : QString()) + path;
}

std::optional<ExtractedXtreamFromUrl> recognizeXtreamInM3uUrl(QStringView text) {
    if (text::isBlank(text)) return std::nullopt;
    const QString cut = UrlSanitizer::cutAtBar(text);
    const UrlValidationResult validated = UrlSanitizer::validateHttpUrl(cut);
    if (!validated.isValid) return std::nullopt;
    const Uri &uri = *validated.uri;

    QStringList segments = nonEmptyPathSegments(uri);
    if (segments.isEmpty() || text::toLower(segments.last()) != u"get.php") return std::nullopt;
    // With get.php gone, the remaining segments are the path prefix of the server.
    segments.removeLast();

    const QueryParameters parameters(uri);
    const std::optional<QString> username = parameters.value(u"username");
    const std::optional<QString> password = parameters.value(u"password");
    if (!username || username->isEmpty() || !password || password->isEmpty()) return std::nullopt;

    // A missing output, like any value other than m3u8 or hls, ends up as mpegTs; " HLS " still
    // counts as hls.
    const QString output = text::toLower(text::trim(parameters.value(u"output").value_or(QString())));
    const XtreamStreamFormat format =
        output == u"m3u8" || output == u"hls" ? XtreamStreamFormat::hls : XtreamStreamFormat::mpegTs;
    return ExtractedXtreamFromUrl{serverAddress(cut, uri, segments), *username, *password, format};
}

std::optional<ExtractedXtreamFromUrl> tryExtractXtreamFromM3uUrl(QStringView text) {
    std::optional<ExtractedXtreamFromUrl> found = recognizeXtreamInM3uUrl(text);
    // Registration waits until the whole address is recognised, so a rejected text leaves nothing
    // behind.
    if (found) UrlSanitizer::registerSensitiveValues({found->username, found->password});
    return found;
}

std::optional<ExtractedXtreamFromUrl> tryExtractXtreamFromStreamUrl(QStringView text) {
    if (text::isBlank(text)) return std::nullopt;
    const QString cut = UrlSanitizer::cutAtBar(text);
    const UrlValidationResult validated = UrlSanitizer::validateHttpUrl(cut);
    if (!validated.isValid) return std::nullopt;
    const Uri &uri = *validated.uri;

    const QStringList segments = nonEmptyPathSegments(uri);
    const qsizetype count = segments.size();
    // User, password and stream number are the least an address needs.
    if (count < 3) return std::nullopt;
    // Accepts "1234" and "1234.mp4" but not "index.m3u8", which keeps ordinary media files out.
    NIMBRAL_FIXED_REGEX(streamSegment, R"re(^\d+(\.[a-z0-9]{1,5})?$)re", Regex::Flag::CaseInsensitive);
    if (!streamSegment.test(segments.last())) return std::nullopt;

    QString user;
    QString password;
    QStringList prefix;
    // Counted from the end, so a server prefix may have any length. In "/panel/live/u/p/12.ts"
    // there are 5 segments: index 1 is "live", 2 the user, 3 the password, and "panel" is the
    // prefix.
    const QString kind = count >= 4 ? text::toLower(segments.at(count - 4)) : QString();
    if (kind == u"live" || kind == u"movie" || kind == u"series") {
        user = segments.at(count - 3);
        password = segments.at(count - 2);
        prefix = segments.first(count - 4);
    } else if (count == 3) {
        // Without a kind word the shape alone is weak evidence, so a common media folder name in
        // either place rules the address out: "/videos/abc/12.mp4" gives none.
        if (isNonAccountSegment(segments.at(0)) || isNonAccountSegment(segments.at(1))) return std::nullopt;
        user = segments.at(0);
        password = segments.at(1);
    } else {
        // With four or more segments and no kind word, nothing tells a prefix from the account, so
        // "/panel/u/p/12.ts" is refused.
        return std::nullopt;
    }

    user = text::trim(user);
    // Trimmed before the check, so blank parts are refused and the registered values equal the
    // returned ones.
    password = text::trim(password);
    if (user.isEmpty() || password.isEmpty()) return std::nullopt;
    UrlSanitizer::registerSensitiveValues({user, password});

    // A number without extension, or one such as "12.mp4", counts as mpegTs.
    const XtreamStreamFormat format = text::toLower(segments.last()).endsWith(QStringLiteral(".m3u8"))
                                          ? XtreamStreamFormat::hls
                                          : XtreamStreamFormat::mpegTs;
    return ExtractedXtreamFromUrl{serverAddress(cut, uri, prefix), user, password, format};
}

} // namespace nimbral
