/*
 * Turns the reason a playlist was rejected into texts for the user: both accessors look up the
 * stored kind in one constant table and copy the matching text into a new QString.
 */
#include "infrastructure/playlist/m3u_parse_exception.h"

#include <QStringView>
#include <array>

namespace nimbral {

namespace {

// The views point at string literals, which last as long as the program, so a row owns no text.
struct ParseFailureText {
    M3uParseException::Kind kind;
    QStringView title;
    QStringView message;
};

// Rows are found by kind, not position; only the first place matters, as textFor() falls back to
// it. Another row needs a larger array size.
constexpr std::array<ParseFailureText, 4> kFailureTexts{{
    {M3uParseException::Kind::emptyPlaylist, u"Empty M3U Playlist",
     u"The playlist file or server response is empty (0 lines)."},
    {M3uParseException::Kind::htmlPage, u"HTML Webpage Returned Instead of M3U",
     u"The server returned an HTML/XML webpage (such as an error page, login portal, or firewall challenge) "
     u"instead of an M3U playlist. Verify the URL and credentials."},
    {M3uParseException::Kind::jsonData, u"JSON Data Returned Instead of M3U",
     u"The URL returned JSON data instead of an M3U playlist. If this is an Xtream Codes API endpoint, use "
     u"\"Add Xtream Codes\" or request the /get.php?type=m3u_plus URL."},
    {M3uParseException::Kind::noPlayableStreams, u"No Playable Streams Found",
     u"The response was downloaded, but it contained 0 playable HTTP/RTSP/RTMP stream URLs. Verify that the URL "
     u"points to a valid M3U playlist."},
}};

const ParseFailureText &textFor(M3uParseException::Kind kind) {
    for (const ParseFailureText &entry : kFailureTexts) {
        if (entry.kind == kind) return entry;
    }
    // A kind without a row gets the empty-playlist texts, so the reference is valid for any value.
    return kFailureTexts.front();
}

} // namespace

QString M3uParseException::title() const {
    return textFor(m_kind).title.toString();
}

QString M3uParseException::message() const {
    return textFor(m_kind).message.toString();
}

} // namespace nimbral
