#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace nimbral {

// The parts of a stream or logo address that the entry rules look at, read without allocating: whether
// Uri::parse accepts the text, its scheme, host and path. Splitting follows Uri::parse exactly; the rare
// texts this scan cannot settle alone (a bracketed host, a path with characters that parsing would
// percent-encode) are handed to Uri.
class M3uAddressShape {
public:
    // None when Uri::parse would fail.
    static std::optional<M3uAddressShape> scan(QStringView address);

    bool hasScheme() const { return m_hasScheme; }
    QStringView scheme() const { return m_scheme; } // as written; a valid scheme is ASCII
    QStringView host() const { return m_host; }     // as written
    // The scheme, ignoring case, is one of http, https (web) or also rtmp, rtsp, udp, rtp (stream).
    bool isWebScheme() const;
    bool isStreamScheme() const;
    bool hasSchemeAndHost() const { return m_hasScheme && !m_host.isEmpty(); }
    // The text up to its query or fragment: the scheme, authority and path, which name the resource.
    QStringView beforeQuery() const;

    // The parsed (percent-encoded) path in lower case, written into `out` so one buffer serves a whole
    // parse.
    void lowerEncodedPath(QString &out) const;

private:
    QStringView m_text;
    QStringView m_scheme;
    QStringView m_host;
    QStringView m_rest; // after the authority: the path, then the query and fragment
    bool m_hasScheme = false;
};

} // namespace nimbral
