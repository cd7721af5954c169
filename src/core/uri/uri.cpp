/*
 * Splits URI text into components, changes them one at a time and joins them again. parse() cuts
 * the text from the front; user info, path, query and fragment are stored already escaped, while
 * the host is stored unescaped by this code and escaped by encodedHost() on output. Setters,
 * normalized() and resolved() work on a copy and leave the object itself unchanged. With an
 * authority present the path is empty or starts with a slash, which ensureAuthority() restores
 * after a change. Text that cannot be parsed gives none, while an invalid scheme or port passed to
 * a setter throws.
 */
#include "core/uri/uri.h"

#include "core/text/ascii.h"
#include "core/text/percent_codec.h"
#include "core/text/text.h"

#include <stdexcept>

namespace nimbral {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr int kMaxPort = 65535;

bool isUnreserved(char16_t c) {
    return text::isAsciiLetter(c) || text::isAsciiDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

bool isSubDelim(char16_t c) {
    switch (c) {
    case '!':
    case '$':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case ';':
    case '=': return true;
    default: return false;
    }
}

// These tests build on one another, each adding the characters its component allows. "?" and "#"
// stay out of the path set, so writing a path never creates a query or fragment.
bool isRegNameChar(char16_t c) {
    return isUnreserved(c) || isSubDelim(c);
}
bool isUserInfoChar(char16_t c) {
    return isRegNameChar(c) || c == ':';
}
bool isPathChar(char16_t c) {
    return isUserInfoChar(c) || c == '@' || c == '/';
}
bool isQueryChar(char16_t c) {
    return isPathChar(c) || c == '?';
}

using CharTest = bool (*)(char16_t);

// The index must be inside the text; the size test keeps a "%" in the last two positions from
// reading past the end.
bool isEscapeAt(QStringView text, qsizetype i) {
    return text[i] == u'%' && i + 2 < text.size() && text::isHexDigit(text[i + 1].unicode()) &&
           text::isHexDigit(text[i + 2].unicode());
}

// Keeps allowed characters and well-formed escapes; every run of other units (a lone "%", space,
// brackets, non-ASCII text) is written as UTF-8 escapes. None of those units is in the component
// encoder's kept set, so it escapes each of their bytes.
QString encodeDisallowed(QStringView text, CharTest allowed) {
    // For "a b%2f%" the result is "a%20b%2f%25": the escape is copied unchanged, the last "%" is
    // not one and gets escaped.
    QString out;
    out.reserve(text.size());
    // Disallowed units are collected into a run because a surrogate pair must be encoded together.
    qsizetype runStart = -1;
    auto flushRun = [&](qsizetype end) {
        if (runStart < 0) return;
        out.append(text::encodeComponent(text.sliced(runStart, end - runStart)));
        runStart = -1;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (isEscapeAt(text, i)) {
            flushRun(i);
            out.append(text.sliced(i, 3));
            i += 2;
        } else if (c < 0x80 && allowed(c)) {
            flushRun(i);
            out.append(QChar(c));
        } else if (runStart < 0) {
            runStart = i;
        }
    }
    flushRun(text.size());
    return out;
}

// Escapes of unreserved characters become the characters, other escapes get upper-case digits;
// with lowerCase the text outside escapes is lower-cased too.
QString normalizeEscapes(QStringView text, bool lowerCase) {
    QString out;
    out.reserve(text.size());
    qsizetype runStart = 0;
    auto flushRun = [&](qsizetype end) {
        if (end <= runStart) return;
        const QStringView run = text.sliced(runStart, end - runStart);
        out.append(lowerCase ? text::toLower(run) : run.toString());
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isEscapeAt(text, i)) continue;
        flushRun(i);
        const int byte = text::hexDigitValue(text[i + 1].unicode()) * 16 + text::hexDigitValue(text[i + 2].unicode());
        const auto decoded = static_cast<char16_t>(byte);
        // Only unreserved characters are decoded, since a decoded "%2F" would turn into a
        // separator: "%7euser%2f" becomes "~user%2F".
        if (isUnreserved(decoded)) {
            // Decoded letters do not pass through flushRun(), so they are lower-cased here: "%41"
            // in a host becomes "a".
            const bool upper = decoded >= 'A' && decoded <= 'Z';
            out.append(QChar(lowerCase && upper ? static_cast<char16_t>(decoded + ('a' - 'A')) : decoded));
        } else {
            out.append(QLatin1Char('%'));
            out.append(QLatin1Char(kHexDigits[byte >> 4]));
            out.append(QLatin1Char(kHexDigits[byte & 0x0F]));
        }
        i += 2;
        runStart = i + 1;
    }
    flushRun(text.size());
    return out;
}

bool isValidScheme(QStringView text) {
    if (text.isEmpty() || !text::isAsciiLetter(text[0].unicode())) return false;
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        if (!text::isAsciiLetter(c) && !text::isAsciiDigit(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

// Empty text is no port; anything but ASCII digits, or a value above 65535, is a failure.
bool parsePort(QStringView text, std::optional<int> &port) {
    port.reset();
    if (text.isEmpty()) return true;
    int value = 0;
    for (QChar ch : text) {
        if (!text::isAsciiDigit(ch.unicode())) return false;
        // Testing after each digit keeps the value from overflowing however long the text is;
        // "00080" is simply 80.
        value = value * 10 + (ch.unicode() - '0');
        if (value > kMaxPort) return false;
    }
    port = value;
    return true;
}

bool isIpv4(QStringView text) {
    const auto parts = text.split(u'.');
    if (parts.size() != 4) return false;
    for (QStringView part : parts) {
        // At most three digits, so the value cannot go beyond 999 before the 255 test.
        if (part.isEmpty() || part.size() > 3) return false;
        int value = 0;
        for (QChar ch : part) {
            if (!text::isAsciiDigit(ch.unicode())) return false;
            value = value * 10 + (ch.unicode() - '0');
        }
        if (value > 255) return false;
    }
    return true;
}

// Counts the 16-bit pieces of a colon-separated run; an IPv4 tail is allowed where last is true.
bool countIpv6Pieces(QStringView text, bool mayEndInIpv4, int &pieces) {
    pieces = 0;
    // An empty run counts as zero pieces; it is what stands beside a "::" at the start or end.
    if (text.isEmpty()) return true;
    const auto groups = text.split(u':');
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const QStringView group = groups[i];
        if (mayEndInIpv4 && i == groups.size() - 1 && group.contains(u'.')) {
            if (!isIpv4(group)) return false;
            pieces += 2;
            continue;
        }
        // An empty group means a stray colon, as in "1:" or the leftover of ":::".
        if (group.isEmpty() || group.size() > 4) return false;
        for (QChar ch : group) {
            if (!text::isHexDigit(ch.unicode())) return false;
        }
        ++pieces;
    }
    return true;
}

bool isIpv6(QStringView text) {
    const qsizetype gap = text.indexOf(u"::");
    if (gap < 0) {
        int pieces = 0;
        return countIpv6Pieces(text, true, pieces) && pieces == 8;
    }
    const QStringView tail = text.sliced(gap + 2);
    if (tail.contains(u"::")) return false;
    int head = 0;
    int rest = 0;
    return countIpv6Pieces(text.first(gap), false, head) && countIpv6Pieces(tail, true, rest) && head + rest <= 7;
}

bool isZoneId(QStringView text) {
    if (text.isEmpty()) return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isEscapeAt(text, i)) {
            i += 2;
        } else if (!isUnreserved(text[i].unicode())) {
            return false;
        }
    }
    return true;
}

// The text between "[" and "]": IPv6 with an optional "%25" zone, or an IPvFuture literal.
bool isIpLiteral(QStringView text) {
    if (!text.isEmpty() && (text[0] == u'v' || text[0] == u'V')) {
        const qsizetype dot = text.indexOf(u'.');
        // An index below 2 covers both a missing dot (-1) and a version without digits; at least
        // one character must follow the dot.
        if (dot < 2 || dot == text.size() - 1) return false;
        for (QChar ch : text.sliced(1, dot - 1)) {
            if (!text::isHexDigit(ch.unicode())) return false;
        }
        for (QChar ch : text.sliced(dot + 1)) {
            if (!isUserInfoChar(ch.unicode())) return false;
        }
        return true;
    }
    // "fe80::1%25eth0" splits at 7 into the address "fe80::1" and the zone "eth0".
    const qsizetype zone = text.indexOf(u"%25");
    if (zone >= 0) return isIpv6(text.first(zone)) && isZoneId(text.sliced(zone + 3));
    return isIpv6(text);
}

// RFC 3986 §5.2.4.
QString removeDotSegments(QStringView path) {
    QStringView in = path;
    QString out;
    out.reserve(path.size());
    // With nothing to remove the output stays empty, so ".." above the root is dropped: "/../a"
    // becomes "/a".
    auto removeLastOutputSegment = [&out] {
        const qsizetype slash = out.lastIndexOf(u'/');
        out.truncate(slash < 0 ? 0 : slash);
    };
    // "/a/b/../c" moves "/a" and "/b" to the output, then "/../" drops "/b" and leaves "/c",
    // giving "/a/c". The replacements keep the slash that begins the next segment.
    while (!in.isEmpty()) {
        if (in.startsWith(u"../")) {
            in = in.sliced(3);
        } else if (in.startsWith(u"./")) {
            in = in.sliced(2);
        } else if (in.startsWith(u"/./")) {
            in = in.sliced(2);
        } else if (in == u"/.") {
            in = u"/";
        } else if (in.startsWith(u"/../")) {
            in = in.sliced(3);
            removeLastOutputSegment();
        } else if (in == u"/..") {
            in = u"/";
            removeLastOutputSegment();
        } else if (in == u"." || in == u"..") {
            in = {};
        } else {
            const qsizetype next = in.indexOf(u'/', 1);
            const qsizetype end = next < 0 ? in.size() : next;
            out.append(in.first(end));
            in = in.sliced(end);
        }
    }
    return out;
}

} // namespace

void Uri::ensureAuthority() {
    // An empty host is enough to make toString() write the "//" that user info and a port need.
    if (!m_host) m_host = QString();
    // Behind an authority the path is empty or absolute.
    if (!m_path.isEmpty() && !m_path.startsWith(u'/')) m_path.prepend(u'/');
}

std::optional<Uri> Uri::parse(QStringView text) {
    Uri uri;
    QStringView rest = text;

    // A ":" counts as the end of a scheme only when it comes before any "/", "?" or "#", so
    // "a/b:c" is a plain path.
    const qsizetype firstDelimiter = [&] {
        for (qsizetype i = 0; i < rest.size(); ++i) {
            const QChar c = rest[i];
            if (c == u':' || c == u'/' || c == u'?' || c == u'#') return i;
        }
        return rest.size();
    }();
    if (firstDelimiter < rest.size() && rest[firstDelimiter] == u':') {
        // A relative reference cannot hold ":" in its first segment, so this must be a scheme.
        const QStringView scheme = rest.first(firstDelimiter);
        if (!isValidScheme(scheme)) return std::nullopt;
        uri.m_scheme = text::toLower(scheme);
        rest = rest.sliced(firstDelimiter + 1);
    }

    if (rest.startsWith(u"//")) {
        rest = rest.sliced(2);
        qsizetype end = 0;
        while (end < rest.size() && rest[end] != u'/' && rest[end] != u'?' && rest[end] != u'#')
            ++end;
        QStringView hostPort = rest.first(end);
        rest = rest.sliced(end);

        // The last "@" ends the user info; earlier ones belong to it and are escaped, so "a@b@h"
        // has user info "a%40b" and host "h".
        const qsizetype at = hostPort.lastIndexOf(u'@');
        if (at >= 0) {
            uri.m_userInfo = encodeDisallowed(hostPort.first(at), isUserInfoChar);
            hostPort = hostPort.sliced(at + 1);
        }
        QStringView portText;
        if (hostPort.startsWith(u'[')) {
            // Inside brackets colons belong to the address, so the port is looked for only after
            // "]". The brackets are not stored; encodedHost() puts them back.
            const qsizetype close = hostPort.indexOf(u']');
            if (close < 0) return std::nullopt;
            const QStringView literal = hostPort.sliced(1, close - 1);
            if (!isIpLiteral(literal)) return std::nullopt;
            const QStringView after = hostPort.sliced(close + 1);
            if (!after.isEmpty() && after[0] != u':') return std::nullopt;
            portText = after.isEmpty() ? QStringView() : after.sliced(1);
            uri.m_host = literal.toString();
            uri.m_ipLiteral = true;
        } else {
            // The first colon ends the host; a second one lands in the port text and makes
            // parsePort() fail.
            const qsizetype colon = hostPort.indexOf(u':');
            uri.m_host = (colon < 0 ? hostPort : hostPort.first(colon)).toString();
            if (colon >= 0) portText = hostPort.sliced(colon + 1);
        }
        if (!parsePort(portText, uri.m_port)) return std::nullopt;
    }

    // The fragment comes off before the query because it may itself contain "?": in "p#a?b" there
    // is no query.
    const qsizetype hash = rest.indexOf(u'#');
    if (hash >= 0) {
        uri.m_fragment = encodeDisallowed(rest.sliced(hash + 1), isQueryChar);
        rest = rest.first(hash);
    }
    const qsizetype question = rest.indexOf(u'?');
    if (question >= 0) {
        uri.m_query = encodeDisallowed(rest.sliced(question + 1), isQueryChar);
        rest = rest.first(question);
    }
    // After an authority the remainder is empty or starts with "/", since the authority scan stops
    // only at "/", "?", "#" or the end.
    uri.m_path = encodeDisallowed(rest, isPathChar);
    return uri;
}

QString Uri::encodedHost() const {
    if (!m_host) return {};
    if (m_ipLiteral) return u'[' + *m_host + u']';
    return encodeDisallowed(*m_host, isRegNameChar);
}

// Without a scheme, or with one other than http and https, a port that is set counts as
// non-default. The comparison relies on the scheme being stored in lower case.
bool Uri::hasNonDefaultPort() const {
    if (!m_port) return false;
    if (m_scheme == u"http" && *m_port == 80) return false;
    if (m_scheme == u"https" && *m_port == 443) return false;
    return true;
}

QStringList Uri::pathSegments() const {
    if (m_path.isEmpty()) return {};
    QStringView path = m_path;
    // The leading slash opens the first segment and would otherwise give an empty one; a trailing
    // slash still does, so "/a/" gives "a" and "".
    if (path.startsWith(u'/')) path = path.sliced(1);
    QStringList segments;
    for (QStringView segment : path.split(u'/'))
        segments.append(text::percentDecodeLenient(segment));
    return segments;
}

QList<QPair<QString, QString>> Uri::queryItems(bool plusAsSpace) const {
    QList<QPair<QString, QString>> items;
    if (!m_query) return items;
    // Split before decoding, so an escaped "&" or "=" stays inside its item. "k=a=b&&c" gives k
    // with "a=b" and c with an empty value; the empty part is skipped.
    for (QStringView pair : QStringView(*m_query).split(u'&')) {
        if (pair.isEmpty()) continue;
        const qsizetype equals = pair.indexOf(u'=');
        const QStringView key = equals < 0 ? pair : pair.first(equals);
        const QStringView value = equals < 0 ? QStringView() : pair.sliced(equals + 1);
        items.append({text::percentDecodeLenient(key, plusAsSpace), text::percentDecodeLenient(value, plusAsSpace)});
    }
    return items;
}

std::optional<QString> Uri::queryValue(QStringView key, bool plusAsSpace) const {
    std::optional<QString> found;
    // No early exit: the last match wins, so "a=1&a=2" gives "2".
    for (const auto &[itemKey, value] : queryItems(plusAsSpace)) {
        if (itemKey == key) found = value;
    }
    return found;
}

std::optional<QString> Uri::firstQueryValueIgnoringCase(QStringView key, bool plusAsSpace) const {
    // Here the first match wins: "a=1&A=2" gives "1".
    for (const auto &[itemKey, value] : queryItems(plusAsSpace)) {
        if (text::equalsIgnoringCase(itemKey, key)) return value;
    }
    return std::nullopt;
}

Uri Uri::normalized() const {
    Uri out = *this;
    if (out.m_userInfo) out.m_userInfo = normalizeEscapes(*out.m_userInfo, false);
    if (out.m_host) out.m_host = normalizeEscapes(*out.m_host, true);
    // Escapes are decoded before dot segments are removed, so "/a/%2e%2e/b" becomes "/a/../b" and
    // then "/b".
    out.m_path = normalizeEscapes(out.m_path, false);
    // A relative path keeps its leading ".." segments: they only mean something once resolved.
    if (out.m_scheme || out.m_host || out.m_path.startsWith(u'/')) out.m_path = removeDotSegments(out.m_path);
    if (out.m_query) out.m_query = normalizeEscapes(*out.m_query, false);
    if (out.m_fragment) out.m_fragment = normalizeEscapes(*out.m_fragment, false);
    return out;
}

std::optional<Uri> Uri::resolved(QStringView reference) const {
    const auto parsed = parse(reference);
    if (!parsed) return std::nullopt;
    return resolved(*parsed);
}

Uri Uri::resolved(const Uri &reference) const {
    // Starting from the reference keeps its fragment in every case; the base's fragment is never
    // taken over.
    Uri target = reference;
    // Final for an absolute path; the merge below goes back to reference.m_path, because here
    // leading "../" parts are already gone.
    target.m_path = removeDotSegments(reference.m_path);
    if (reference.m_scheme) return target;
    target.m_scheme = m_scheme;
    if (reference.m_host) return target;

    target.m_userInfo = m_userInfo;
    target.m_host = m_host;
    target.m_ipLiteral = m_ipLiteral;
    target.m_port = m_port;
    // An empty reference path stays on the base's path: "#x" keeps path and query, "?y" replaces
    // the query.
    if (reference.m_path.isEmpty()) {
        target.m_path = m_path;
        if (!reference.m_query) target.m_query = m_query;
    } else if (!reference.m_path.startsWith(u'/')) {
        QString merged;
        if (m_host && m_path.isEmpty()) {
            merged = u'/' + reference.m_path;
        } else {
            // Everything after the base's last slash is replaced: "/a/b" with "../c" merges to
            // "/a/../c" and ends as "/c". Without a slash lastIndexOf() gives -1 and the prefix is
            // empty.
            merged = m_path.first(m_path.lastIndexOf(u'/') + 1) + reference.m_path;
        }
        target.m_path = removeDotSegments(merged);
    }
    return target;
}

QString Uri::toString() const {
    QString out;
    if (m_scheme) out += *m_scheme + u':';
    if (m_host) {
        out += u"//";
        if (m_userInfo) out += *m_userInfo + u'@';
        out += encodedHost();
        if (m_port) out += u':' + QString::number(*m_port);
    } else if (m_path.startsWith(u"//")) {
        // Without this the path would read back as an authority.
        out += u"/.";
    } else if (!m_scheme) {
        // Without this a ":" in the first segment would read back as a scheme.
        const qsizetype slash = m_path.indexOf(u'/');
        if (m_path.first(slash < 0 ? m_path.size() : slash).contains(u':')) out += u"./";
    }
    out += m_path;
    if (m_query) out += u'?' + *m_query;
    if (m_fragment) out += u'#' + *m_fragment;
    return out;
}

QByteArray Uri::toEncoded() const {
    // Latin-1 loses nothing here, as each component is plain ASCII once written by toString().
    return toString().toLatin1();
}

std::optional<QString> Uri::toLocalPath() const {
    if (m_scheme != u"file") return std::nullopt;
    // An absent or empty host and "localhost" mean this machine; any other host has no local path.
    if (m_host && !m_host->isEmpty() && !text::equalsIgnoringCase(*m_host, u"localhost")) return std::nullopt;
    return text::percentDecodeLenient(m_path);
}

Uri Uri::withScheme(std::optional<QString> scheme) const {
    if (scheme && !isValidScheme(*scheme)) throw std::invalid_argument("invalid URI scheme");
    Uri out = *this;
    out.m_scheme = scheme ? std::optional<QString>(text::toLower(*scheme)) : std::nullopt;
    return out;
}

Uri Uri::withUserInfo(std::optional<QString> userInfo) const {
    Uri out = *this;
    out.m_userInfo = userInfo ? std::optional<QString>(encodeDisallowed(*userInfo, isUserInfoChar)) : std::nullopt;
    if (out.m_userInfo) out.ensureAuthority();
    return out;
}

Uri Uri::withHost(std::optional<QString> host) const {
    Uri out = *this;
    out.m_ipLiteral = false;
    // User info and port go with the host, because toString() writes them only behind one.
    if (!host) {
        out.m_host.reset();
        out.m_userInfo.reset();
        out.m_port.reset();
        return out;
    }
    QStringView written = *host;
    // An address is accepted with or without brackets and stored without. Brackets around anything
    // else stay part of the name and are escaped on output; a bare text without ":" is a name, so
    // "v1.x" is no literal.
    if (written.size() >= 2 && written.startsWith(u'[') && written.endsWith(u']') &&
        isIpLiteral(written.sliced(1, written.size() - 2))) {
        written = written.sliced(1, written.size() - 2);
        out.m_ipLiteral = true;
    } else if (written.contains(u':') && isIpLiteral(written)) {
        out.m_ipLiteral = true;
    }
    out.m_host = written.toString();
    out.ensureAuthority();
    return out;
}

Uri Uri::withPort(std::optional<int> port) const {
    if (port && (*port < 0 || *port > kMaxPort)) throw std::invalid_argument("URI port out of range");
    Uri out = *this;
    out.m_port = port;
    if (port) out.ensureAuthority();
    return out;
}

Uri Uri::withPath(QString path) const {
    Uri out = *this;
    // "?" and "#" are escaped, so "a?b" becomes "a%3Fb" and cannot start a query.
    out.m_path = encodeDisallowed(path, isPathChar);
    if (out.m_host) out.ensureAuthority();
    return out;
}

Uri Uri::withQuery(std::optional<QString> query) const {
    Uri out = *this;
    // An empty query is not the same as none: it still writes its "?".
    out.m_query = query ? std::optional<QString>(encodeDisallowed(*query, isQueryChar)) : std::nullopt;
    return out;
}

Uri Uri::withFragment(std::optional<QString> fragment) const {
    Uri out = *this;
    // Uses the query's character set, so a "#" inside becomes "%23".
    out.m_fragment = fragment ? std::optional<QString>(encodeDisallowed(*fragment, isQueryChar)) : std::nullopt;
    return out;
}

QString Uri::encodeQueryComponent(QStringView value) {
    return text::encodeQueryComponent(value);
}

QString Uri::encodeComponent(QStringView value) {
    return text::encodeComponent(value);
}

std::optional<QString> Uri::decodeStrict(QStringView value) {
    return text::percentDecodeStrict(value);
}

} // namespace nimbral
