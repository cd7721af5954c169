#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace nimbral {

// A URI reference with the generic syntax of RFC 3986, parsed leniently: a character that its
// component does not allow (space, "[" in a path, non-ASCII text, a "%" without two hex digits, …)
// is percent-encoded as UTF-8 instead of failing the parse. QUrl would reject "http://my host/x" and
// apply IDNA to hosts; this type keeps the host as written, so callers can still inspect it.
//
// Components are stored encoded (path, query, fragment, user information), except the host, which is
// kept as written and encoded only when the address is recomposed. Values handed out decoded say so.
class Uri {
public:
    // The empty relative reference (a valid same-document reference).
    Uri() = default;

    // Lenient parse of a URI reference. Fails (none) only when the text cannot be read as one:
    //  - a ":" ends a first segment that is not a valid scheme ("1http://x", ":x", "ht tp://x"),
    //  - the port is not made of ASCII digits or exceeds 65535 ("http://h:port/"),
    //  - a bracketed host is unclosed, holds anything but an IP literal, or is followed by anything
    //    but ":" and a port.
    // The empty text parses (empty relative reference). Nothing is trimmed: callers trim and cut the
    // "|" header suffix first. A "@" inside the user information is allowed: the last "@" of the
    // authority ends it.
    static std::optional<Uri> parse(QStringView text);

    bool isAbsolute() const { return m_scheme.has_value(); } // has a scheme
    bool hasAuthority() const { return m_host.has_value(); }

    QString scheme() const { return m_scheme.value_or(QString()); } // lower-cased; "" when none
    bool hasUserInfo() const { return m_userInfo.has_value(); }
    QString userInfo() const { return m_userInfo.value_or(QString()); } // encoded; "" when none
    // The host as written, not decoded and not lower-cased (" " in "http://my host/x" stays a space,
    // "%20" stays "%20"); an IPv6 literal without its brackets. "" when there is no authority.
    QString host() const { return m_host.value_or(QString()); }
    bool isIpLiteralHost() const { return m_ipLiteral; }
    // The host as toString() writes it: disallowed characters percent-encoded (non-ASCII as UTF-8,
    // no IDNA), an IP literal in brackets.
    QString encodedHost() const;
    // The written port, a default one included ("http://h:80/" gives 80); none for "h" and "h:".
    std::optional<int> port() const { return m_port; }
    // A port is written and it is not the scheme's default (80 for http, 443 for https).
    bool hasNonDefaultPort() const;

    QString path() const { return m_path; } // encoded
    // Decoded (lenient UTF-8, "+" kept) segments split at "/"; the empty piece before the leading "/"
    // of an absolute path is left out, every other empty segment is kept ("/a//b/" -> a, "", b, "").
    QStringList pathSegments() const;

    std::optional<QString> query() const { return m_query; }       // encoded; none differs from ""
    std::optional<QString> fragment() const { return m_fragment; } // encoded; none differs from ""

    // Query pairs split at "&" (empty pairs skipped, a pair without "=" has the value ""), key and value
    // decoded as lenient UTF-8, "+" read as a space when plusAsSpace, in their written order.
    QList<QPair<QString, QString>> queryItems(bool plusAsSpace = true) const;
    // The value of the last pair whose decoded key equals key exactly.
    std::optional<QString> queryValue(QStringView key, bool plusAsSpace = true) const;
    // The value of the first pair whose decoded key equals key ignoring case.
    std::optional<QString> firstQueryValueIgnoringCase(QStringView key, bool plusAsSpace = true) const;

    // RFC 3986 §6.2.2: scheme and host lower-cased (locale-free), escapes of unreserved characters
    // decoded, other escapes upper-cased, dot segments removed from the path. A relative-path
    // reference ("../a") keeps its dot segments, which only mean something once resolved. The port is
    // kept as written; see hasNonDefaultPort().
    Uri normalized() const;

    // RFC 3986 §5.2 (strict: a reference with a scheme is taken as it is). None when the reference
    // does not parse.
    std::optional<Uri> resolved(QStringView reference) const;
    Uri resolved(const Uri &reference) const;

    // The recomposed reference; only ASCII.
    QString toString() const;
    // The same text as bytes, ready for QUrl::fromEncoded(..., QUrl::StrictMode).
    QByteArray toEncoded() const;

    // The percent-decoded path (lenient UTF-8, "+" kept) of a "file" address whose host is absent, ""
    // or "localhost" (ignoring case); none for anything else.
    std::optional<QString> toLocalPath() const;

    // Builders. Text is taken in the same form the getter hands out (encoded, except the host);
    // characters a component does not allow are percent-encoded as in parse(). Setting user
    // information or a port on a reference without authority adds an empty host. An invalid scheme
    // or a port outside 0–65535 throws std::invalid_argument.
    Uri withScheme(std::optional<QString> scheme) const;     // stored lower-cased
    Uri withUserInfo(std::optional<QString> userInfo) const; // none removes it
    // As written; "[::1]" or a bare IPv6 literal becomes an IP literal host. None removes the whole
    // authority (user information and port included).
    Uri withHost(std::optional<QString> host) const;
    Uri withPort(std::optional<int> port) const;             // none or 0–65535
    Uri withPath(QString path) const;                        // a "/" is added after an authority
    Uri withQuery(std::optional<QString> query) const;       // none removes it
    Uri withFragment(std::optional<QString> fragment) const; // none removes it

    // Form query value: A–Z a–z 0–9 "-._~" kept, a space becomes "+".
    static QString encodeQueryComponent(QStringView value);
    // Component: A–Z a–z 0–9 "-._~!*'()" kept, a space becomes "%20".
    static QString encodeComponent(QStringView value);
    // Fails on non-ASCII text, a "%" without two hex digits and escapes that are not UTF-8; "+" stays.
    static std::optional<QString> decodeStrict(QStringView value);

    friend bool operator==(const Uri &, const Uri &) = default;

private:
    void ensureAuthority();

    std::optional<QString> m_scheme;
    std::optional<QString> m_userInfo;
    std::optional<QString> m_host; // present exactly when there is an authority
    bool m_ipLiteral = false;
    std::optional<int> m_port;
    QString m_path;
    std::optional<QString> m_query;
    std::optional<QString> m_fragment;
};

} // namespace nimbral
