#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace nimbral::DetailsBackdrop {

// Decode width of the hero's backdrop image, in pixels.
inline constexpr int kDecodeWidth = 1280;

// A loadable remote image address: trimmed, outside the benchmark's placeholder domain, and starting with
// "http://" or "https://" exactly as written (a scheme in capitals is refused).
bool isValidRemoteUrl(const std::optional<QString> &url);

// The backdrop to show, trimmed: the preferred one unless it is the poster's own artwork, else the first
// listed remote address that is not the poster's artwork; none when nothing is left.
std::optional<QString> resolveBestBackdropUrl(const std::optional<QString> &backdropUrl,
                                              const QStringList &backdropUrls, const std::optional<QString> &posterUrl);

} // namespace nimbral::DetailsBackdrop
