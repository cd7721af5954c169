#pragma once

#include <QString>
#include <QUrl>

namespace nimbral {

// The page that hosts the video site's embeddable player inside the web view. It is served under a
// host name of our own that the network never sees, so the player gets a stable https origin.
namespace trailer_host_page {

inline constexpr char16_t kVirtualHostName[] = u"trailer-player.nimbral.invalid";
inline constexpr char16_t kPageFileName[] = u"trailer_embed.html";
// The video site's web domain, which serves the player script, and its privacy-enhanced domain, which the
// page embeds the player from. The About page names both.
inline constexpr char16_t kVideoSiteDomain[] = u"www.youtube.com";
inline constexpr char16_t kPrivacyEnhancedDomain[] = u"www.youtube-nocookie.com";
inline constexpr char16_t kDefaultPlayerScriptAddress[] = u"https://www.youtube.com/iframe_api";

// The page text; `playerScriptAddress` is where the player API script is loaded from.
QString html(const QUrl &playerScriptAddress);

// "https://<virtual host>/trailer_embed.html?v=<id>" with the id encoded as a query component.
QUrl address(const QString &videoId);

} // namespace trailer_host_page
} // namespace nimbral
