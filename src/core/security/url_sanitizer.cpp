#include "core/security/url_sanitizer.h"

#include "core/regex/regex.h"
#include "core/security/encoded_value_matcher.h"
#include "core/text/percent_codec.h"
#include "core/text/text.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QThread>
#include <array>
#include <vector>

namespace nimbral {

namespace {

const QString kRedacted = QStringLiteral("<redacted>");

// The registry is read without locks, so it must never be touched from a worker.
void assertUiThread() {
    Q_ASSERT_X(QCoreApplication::instance() == nullptr ||
                   QThread::currentThread() == QCoreApplication::instance()->thread(),
               "UrlSanitizer", "the sensitive-value registry belongs to the UI thread");
}

struct SensitiveValueRegistry {
    QStringList values;                        // registration order
    std::vector<EncodedValueMatcher> matchers; // one per value, same order
    QSet<QString> known;
};

SensitiveValueRegistry &registry() {
    static SensitiveValueRegistry instance;
    return instance;
}

constexpr std::array<std::u16string_view, 21> kSensitiveQueryKeys{
    u"password", u"pass",    u"pwd",       u"token",  u"access_token", u"auth",    u"auth_token",
    u"key",      u"api_key", u"apikey",    u"secret", u"username",     u"user",    u"u",
    u"p",        u"sig",     u"signature", u"hdnea",  u"wmsauthsign",  u"session", u"sessionid"};
constexpr std::array<std::u16string_view, 5> kSensitiveKeyFragments{u"pass", u"token", u"secret", u"auth", u"key"};
constexpr std::array<std::u16string_view, 9> kNeutralSegments{u"videos", u"streaming", u"examples", u"hls",  u"content",
                                                              u"k8s",    u"features",  u"stable",   u"video"};

template <std::size_t N> bool isOneOf(QStringView value, const std::array<std::u16string_view, N> &words) {
    for (std::u16string_view word : words) {
        if (value == QStringView(word.data(), static_cast<qsizetype>(word.size()))) return true;
    }
    return false;
}

bool isSensitiveQueryKey(QStringView key) {
    const QString lower = text::toLower(key);
    if (isOneOf(lower, kSensitiveQueryKeys)) return true;
    for (std::u16string_view fragment : kSensitiveKeyFragments) {
        if (lower.contains(QStringView(fragment.data(), static_cast<qsizetype>(fragment.size())))) return true;
    }
    return false;
}

} // namespace

QString UrlSanitizer::cutAtBar(QStringView text) {
    const qsizetype bar = text.indexOf(u'|');
    return bar < 0 ? text::trim(text) : text::trim(text.left(bar));
}

QString UrlSanitizer::sanitize(QStringView text) {
    const QString trimmed = text::trim(text);
    if (trimmed.isEmpty()) return QString();

    const std::optional<Uri> parsed = Uri::parse(cutAtBar(trimmed));
    if (!parsed || !parsed->isAbsolute() || !parsed->hasAuthority() || parsed->host().isEmpty()) {
        // First, so that a key=value rule cannot mask half of a value and leave the rest readable.
        return _redactRawTextCredentials(_redactRuntimeLiterals(trimmed));
    }

    // Registered values are masked in the parts that are kept before the rebuild as well: lower-casing the
    // host or splitting the query into items could otherwise break up or alter a value so that the final
    // pass no longer recognises it. Each part on its own, so a value can never unmake the address.
    Uri uri = *parsed;
    if (!registry().values.isEmpty()) {
        uri = uri.withHost(_redactRuntimeLiterals(uri.host()))
                  .withPath(_redactRuntimeLiterals(uri.path()))
                  .withQuery(uri.query() ? std::optional(_redactRuntimeLiterals(*uri.query())) : std::nullopt);
    }
    uri = uri.normalized();
    QString rebuilt = uri.scheme() + QStringLiteral("://");
    if (!uri.userInfo().isEmpty()) rebuilt += QStringLiteral("<redacted>@");
    rebuilt += uri.encodedHost();
    if (uri.hasNonDefaultPort()) rebuilt += u':' + QString::number(*uri.port());
    rebuilt += _sanitizePath(uri.path());
    const QString query = _sanitizeQuery(uri.queryItems(true));
    if (!query.isEmpty()) rebuilt += u'?' + query;
    // The rebuild escapes the "<" and ">" of masks placed above or by an earlier pass; they read as the mask.
    rebuilt.replace(QStringLiteral("%3Credacted%3E"), kRedacted);
    return _redactRuntimeLiterals(rebuilt);
}

QString UrlSanitizer::_sanitizePath(const QString &path) {
    if (path.isEmpty()) return QString();
    NIMBRAL_FIXED_REGEX(xtreamPath, R"re(^/(?:(live|movie|series)/)?([^/]+)/([^/]+)/([^/]+)$)re",
                        Regex::Flag::CaseInsensitive);
    const RegexMatch match = xtreamPath.match(path);
    if (!match.matched) return path;

    const bool hasKind = match.hasGroup(1);
    if (!hasKind) {
        NIMBRAL_FIXED_REGEX(streamSegment, R"re(^\d+(\.[a-z0-9]+)?$)re", Regex::Flag::CaseInsensitive);
        if (isOneOf(text::toLower(match.group(2)), kNeutralSegments) ||
            isOneOf(text::toLower(match.group(3)), kNeutralSegments) || !streamSegment.test(match.group(4))) {
            return path;
        }
    }
    return (hasKind ? u'/' + match.group(1) : QString()) + QStringLiteral("/<redacted>/<redacted>/") + match.group(4);
}

QString UrlSanitizer::_sanitizeQuery(const QList<QPair<QString, QString>> &parameters) {
    QList<QPair<QString, QStringList>> grouped;
    QHash<QString, qsizetype> positionOfKey;
    for (const auto &[key, value] : parameters) {
        const auto found = positionOfKey.constFind(key);
        if (found == positionOfKey.constEnd()) {
            positionOfKey.insert(key, grouped.size());
            grouped.append({key, QStringList{value}});
        } else {
            grouped[*found].second.append(value);
        }
    }

    QStringList items;
    for (const auto &[key, values] : grouped) {
        const QString encodedKey = text::encodeQueryComponent(key);
        if (isSensitiveQueryKey(key)) {
            items.append(encodedKey + QStringLiteral("=<redacted>"));
            continue;
        }
        for (const QString &value : values)
            items.append(encodedKey + u'=' + text::encodeQueryComponent(value));
    }
    return items.join(u'&');
}

QString UrlSanitizer::_redactRawTextCredentials(QStringView text) {
    NIMBRAL_FIXED_REGEX(userInfo, R"re((https?://)([^/\s:@]+):([^/\s@]+)@)re", Regex::Flag::CaseInsensitive);
    NIMBRAL_FIXED_REGEX(
        secretParameter,
        R"re(([?&](?:password|pass|pwd|token|access_token|auth|key|api_key|secret|username|user|sig|signature)=)([^&\s]+))re",
        Regex::Flag::CaseInsensitive);
    QString result =
        userInfo.replace(text, [](const RegexMatch &m) { return m.group(1) + QStringLiteral("<redacted>@"); });
    result = secretParameter.replace(result, [](const RegexMatch &m) { return m.group(1) + kRedacted; });
    return _redactRuntimeLiterals(std::move(result));
}

QString UrlSanitizer::redactRegisteredValues(QString text) {
    return _redactRuntimeLiterals(std::move(text));
}

QString UrlSanitizer::_redactRuntimeLiterals(QString text) {
    assertUiThread();
    const SensitiveValueRegistry &known = registry();
    if (text.isEmpty() || known.values.isEmpty()) return text;
    for (std::size_t i = 0; i < known.matchers.size(); ++i) {
        // Any stretch that decodes to the value, whichever characters its writer escaped: the value as it
        // is, its component and query encodings and every mix of raw and escaped characters. Only a value
        // holding "%" and two hex digits needs a plain search too, as the matcher reads those as an escape.
        const QString &value = known.values[static_cast<qsizetype>(i)];
        if (value.contains(u'%')) text.replace(value, kRedacted);
        text = known.matchers[i].maskAll(text, kRedacted);
    }
    return text;
}

void UrlSanitizer::registerSensitiveValues(const QStringList &values) {
    assertUiThread();
    SensitiveValueRegistry &known = registry();
    for (const QString &value : values) {
        const QString trimmed = text::trim(value);
        if (trimmed.size() < 2 || known.known.contains(trimmed)) continue;
        known.known.insert(trimmed);
        known.values.append(trimmed);
        known.matchers.emplace_back(trimmed);
    }
}

} // namespace nimbral
