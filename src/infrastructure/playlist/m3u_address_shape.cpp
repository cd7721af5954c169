#include "infrastructure/playlist/m3u_address_shape.h"

#include "core/uri/uri.h"
#include "infrastructure/playlist/m3u_text_scan.h"

namespace nimbral {

namespace {

using m3u_scan::equalsAsciiIgnoringCase;
using m3u_scan::isAsciiDigit;

bool isAsciiAlpha(char16_t unit) {
    return (unit >= 'a' && unit <= 'z') || (unit >= 'A' && unit <= 'Z');
}

bool isHexDigit(char16_t unit) {
    return isAsciiDigit(unit) || (unit >= 'a' && unit <= 'f') || (unit >= 'A' && unit <= 'F');
}

bool isValidScheme(QStringView text) {
    if (text.isEmpty() || !isAsciiAlpha(text[0].unicode())) return false;
    for (const QChar unit : text) {
        const char16_t c = unit.unicode();
        if (!isAsciiAlpha(c) && !isAsciiDigit(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

bool isValidPort(QStringView text) {
    int value = 0;
    for (const QChar unit : text) {
        if (!isAsciiDigit(unit.unicode())) return false;
        value = value * 10 + (unit.unicode() - '0');
        if (value > 65535) return false;
    }
    return true;
}

// RFC 3986 pchar plus "/", the set a parsed path keeps as written.
bool isPathChar(char16_t c) {
    if (isAsciiAlpha(c) || isAsciiDigit(c)) return true;
    switch (c) {
    case '-':
    case '.':
    case '_':
    case '~':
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
    case '=':
    case ':':
    case '@':
    case '/': return true;
    default: return false;
    }
}

// True when parsing keeps the path exactly as written.
bool isAlreadyEncodedPath(QStringView path) {
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t c = path[i].unicode();
        if (c == '%') {
            if (i + 2 >= path.size() || !isHexDigit(path[i + 1].unicode()) || !isHexDigit(path[i + 2].unicode()))
                return false;
            i += 2;
        } else if (!isPathChar(c)) {
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<M3uAddressShape> M3uAddressShape::scan(QStringView address) {
    M3uAddressShape shape;
    shape.m_text = address;
    QStringView rest = address;

    qsizetype delimiter = 0;
    while (delimiter < rest.size()) {
        const QChar c = rest[delimiter];
        if (c == u':' || c == u'/' || c == u'?' || c == u'#') break;
        ++delimiter;
    }
    if (delimiter < rest.size() && rest[delimiter] == u':') {
        const QStringView scheme = rest.first(delimiter);
        if (!isValidScheme(scheme)) return std::nullopt;
        shape.m_hasScheme = true;
        shape.m_scheme = scheme;
        rest = rest.sliced(delimiter + 1);
    }

    if (rest.startsWith(u"//")) {
        rest = rest.sliced(2);
        qsizetype end = 0;
        while (end < rest.size() && rest[end] != u'/' && rest[end] != u'?' && rest[end] != u'#')
            ++end;
        QStringView hostPort = rest.first(end);
        rest = rest.sliced(end);
        const qsizetype at = hostPort.lastIndexOf(u'@');
        if (at >= 0) hostPort = hostPort.sliced(at + 1);
        if (hostPort.startsWith(u'[')) {
            // IP literals have their own grammar; Uri owns it.
            if (!Uri::parse(address)) return std::nullopt;
            const qsizetype close = hostPort.indexOf(u']');
            shape.m_host = hostPort.sliced(1, close - 1);
        } else {
            const qsizetype colon = hostPort.indexOf(u':');
            shape.m_host = colon < 0 ? hostPort : hostPort.first(colon);
            if (colon >= 0 && !isValidPort(hostPort.sliced(colon + 1))) return std::nullopt;
        }
    }

    const qsizetype hash = rest.indexOf(u'#');
    if (hash >= 0) rest = rest.first(hash);
    const qsizetype question = rest.indexOf(u'?');
    if (question >= 0) rest = rest.first(question);
    shape.m_path = rest;
    return shape;
}

bool M3uAddressShape::isWebScheme() const {
    if (!m_hasScheme) return false;
    return equalsAsciiIgnoringCase(m_scheme, u"http") || equalsAsciiIgnoringCase(m_scheme, u"https");
}

bool M3uAddressShape::isStreamScheme() const {
    if (isWebScheme()) return true;
    if (!m_hasScheme) return false;
    return equalsAsciiIgnoringCase(m_scheme, u"rtmp") || equalsAsciiIgnoringCase(m_scheme, u"rtsp") ||
           equalsAsciiIgnoringCase(m_scheme, u"udp") || equalsAsciiIgnoringCase(m_scheme, u"rtp");
}

void M3uAddressShape::lowerEncodedPath(QString &out) const {
    if (isAlreadyEncodedPath(m_path)) {
        out.resize(m_path.size());
        QChar *data = out.data();
        for (qsizetype i = 0; i < m_path.size(); ++i)
            data[i] = QChar(m3u_scan::asciiLower(m_path[i].unicode()));
        return;
    }
    // The encoded path is ASCII, so lower-casing ASCII letters is the whole locale-free mapping.
    const std::optional<Uri> parsed = Uri::parse(m_text);
    const QString path = parsed ? parsed->path() : QString();
    out.resize(path.size());
    QChar *data = out.data();
    for (qsizetype i = 0; i < path.size(); ++i)
        data[i] = QChar(m3u_scan::asciiLower(path[i].unicode()));
}

} // namespace nimbral
