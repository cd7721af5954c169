/*
 * Checks typed addresses, reduces a server address to its base form and builds a short label for
 * display. Checking and labelling both parse only the part before any bar, and a failed check
 * comes back as a result with a message. The server form passes the plain http check first, then
 * looks up its port in the original text, because the parsed address does not tell a written
 * default port from none. No state is kept between calls.
 */
#include "core/regex/regex.h"
#include "core/security/url_sanitizer.h"
#include "core/text/number_text.h"
#include "core/text/text.h"

#include <array>

namespace nimbral {

UrlValidationResult UrlValidationResult::valid(Uri uri, std::optional<QString> normalizedUrl) {
    UrlValidationResult result;
    result.isValid = true;
    result.uri = std::move(uri);
    result.normalizedUrl = std::move(normalizedUrl);
    return result;
}

UrlValidationResult UrlValidationResult::invalid(QString message) {
    UrlValidationResult result;
    result.errorMessage = std::move(message);
    return result;
}

QString UrlValidationResult::effectiveUrlString() const {
    // Preferred because it can carry a written default port such as ":80", which the parser counts
    // as none.
    if (normalizedUrl) return *normalizedUrl;
    if (uri) return uri->toString();
    return QString();
}

UrlValidationResult UrlSanitizer::validateHttpUrl(QStringView text) {
    const QString trimmed = text::trim(text);
    if (trimmed.isEmpty()) return UrlValidationResult::invalid(QStringLiteral("URL cannot be empty."));

    const std::optional<Uri> parsed = Uri::parse(cutAtBar(trimmed));
    if (!parsed) return UrlValidationResult::invalid(QStringLiteral("Malformed URL syntax."));
    if (!parsed->isAbsolute()) {
        return UrlValidationResult::invalid(QStringLiteral("URL must include a scheme (http:// or https://)."));
    }
    const QString scheme = parsed->scheme();
    if (scheme != u"http" && scheme != u"https") {
        return UrlValidationResult::invalid(QStringLiteral("Unsupported URL scheme \"") + scheme +
                                            QStringLiteral("\". Use http:// or https://."));
    }
    // The host as written: the parser would have encoded a space, hiding it from the check below.
    const QString host = parsed->host();
    if (text::isBlank(host)) return UrlValidationResult::invalid(QStringLiteral("URL must include a valid host."));
    if (host.contains(u' ')) return UrlValidationResult::invalid(QStringLiteral("URL host cannot contain spaces."));
    return UrlValidationResult::valid(parsed->normalized());
}

std::optional<int> UrlSanitizer::extractExplicitPort(QStringView text, const Uri &uri) {
    // A port such as 8080 comes straight from uri; the text is searched only when uri reports
    // none, as for ":80" on http.
    if (uri.hasNonDefaultPort()) return uri.port();
    // A default port (":80", ":443") counts as none for the parser, but a written one is kept.
    NIMBRAL_FIXED_REGEX(writtenPort, R"re(^[a-zA-Z]+://[^/?#]+:(\d+)(?=/|$|\?|#))re", Regex::Flag::None);
    const RegexMatch match = writtenPort.match(text);
    if (!match.matched) return std::nullopt;
    const std::optional<int64_t> port = text::parseDecimalInteger(match.group(1));
    // Digits alone cannot be negative, so only the upper end needs a test.
    if (!port || *port > 65535) return std::nullopt;
    return static_cast<int>(*port);
}

UrlValidationResult UrlSanitizer::normalizeXtreamServerUrl(QStringView text) {
    QString candidate = text::trim(text);
    if (candidate.isEmpty()) {
        return UrlValidationResult::invalid(
            QStringLiteral("Server URL cannot be empty (e.g. http://provider.example:8080)."));
    }
    // Must come before parsing: in "host.example:8080" the part before the colon would otherwise
    // read as a scheme.
    if (!candidate.contains(QStringLiteral("://"))) candidate.prepend(QStringLiteral("http://"));

    UrlValidationResult validated = validateHttpUrl(candidate);
    if (!validated.isValid) return validated;
    // Refers into validated, which must stay unchanged while uri is in use.
    const Uri &uri = *validated.uri;

    const std::optional<int> port = extractExplicitPort(candidate, uri);
    QString path = text::trim(uri.path());
    for (QStringView apiFile : {u"/player_api.php", u"/panel_api.php", u"/get.php"}) {
        if (path.size() >= apiFile.size() &&
            text::equalsIgnoringCase(QStringView(path).right(apiFile.size()), apiFile)) {
            path.chop(apiFile.size());
        }
    }
    // Runs after the file names are removed, so slashes left in front of them go too:
    // "/panel//get.php" ends as "/panel", and a lone "/" as an empty path.
    while (path.endsWith(u'/'))
        path.chop(1);

    // Joined by hand so that a written ":80" stays in the text; a login in the user information or
    // query is left out.
    const QString normalized = uri.scheme() + QStringLiteral("://") + uri.encodedHost() +
                               (port ? u':' + QString::number(*port) : QString()) + path;
    Uri rebuilt =
        uri.withUserInfo(std::nullopt).withPort(port).withPath(path).withQuery(std::nullopt).withFragment(std::nullopt);
    return UrlValidationResult::valid(std::move(rebuilt), normalized);
}

QString UrlSanitizer::displayHostSummary(QStringView text) {
    const QString trimmed = text::trim(text);
    if (trimmed.isEmpty()) return QStringLiteral("No source");

    const std::optional<Uri> parsed = Uri::parse(cutAtBar(trimmed));
    // A plain file path has no host and stops here. The scheme is not restricted to http.
    if (!parsed || parsed->host().isEmpty()) return QStringLiteral("Local / Custom Source");
    const Uri uri = parsed->normalized();

    struct Badge {
        QStringView ending;
        QStringView label;
    };
    // Endings must be lower case, as the path is lower-cased before the comparison. None is the
    // tail of another, so their order does not matter.
    static constexpr std::array<Badge, 5> badges{{
        {u".m3u8", u"HLS"},
        {u".ts", u"MPEG-TS"},
        {u".mp4", u"MP4"},
        {u".mkv", u"MKV"},
        {u".m3u", u"M3U"},
    }};
    QString summary = text::toUpper(uri.scheme()) + QStringLiteral(" \u2022 ") + uri.encodedHost();
    const QString path = text::toLower(uri.path());
    for (const Badge &badge : badges) {
        if (path.endsWith(badge.ending)) {
            summary += QStringLiteral(" (") + badge.label.toString() + u')';
            break;
        }
    }
    return summary;
}

} // namespace nimbral
