/*
 * Redacts text by running three patterns in turn, each on the result of the one before, and then
 * passes the whole through UrlSanitizer.
 */
#include "core/logging/safe_logger.h"
#include "core/regex/regex.h"
#include "core/security/url_sanitizer.h"
#include "core/text/control_escape.h"

namespace nimbral {

QString SafeLogger::sanitizeText(QStringView text) {
    if (text.isEmpty()) return QString();

    NIMBRAL_FIXED_REGEX(address, R"re((?:https?|rtmps?|rtsps?|udp|mms)://[^\s"<>]+)re", Regex::Flag::CaseInsensitive);
    NIMBRAL_FIXED_REGEX(authorization, R"re(\b(Bearer|Basic)\s+[A-Za-z0-9._~+/=-]+)re", Regex::Flag::CaseInsensitive);
    NIMBRAL_FIXED_REGEX(
        jsonSecret,
        R"re(("(?:password|pass|pwd|token|access_token|auth|auth_token|api_key|apikey|secret)"\s*:\s*")([^"]*)("))re",
        Regex::Flag::CaseInsensitive);

    // A match ends at white space, a quote or an angle bracket, so only the address itself is
    // rewritten.
    QString result = address.replace(text, [](const RegexMatch &m) { return UrlSanitizer::sanitize(m.group(0)); });
    // The scheme word stays: "Bearer abc.def" becomes "Bearer <redacted>".
    result =
        authorization.replace(result, [](const RegexMatch &m) { return m.group(1) + QStringLiteral(" <redacted>"); });
    // Groups 1 and 3 put back the key and both quotes, so only the value changes.
    result = jsonSecret.replace(
        result, [](const RegexMatch &m) { return m.group(1) + QStringLiteral("<redacted>") + m.group(3); });
    return UrlSanitizer::sanitize(result);
}

QString SafeLogger::sanitizeLine(QStringView text) {
    return text::escapeControls(sanitizeText(text::dropBalancedIsolates(text)));
}

} // namespace nimbral
