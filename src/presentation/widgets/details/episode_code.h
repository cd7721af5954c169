#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace nimbral {

// The code an episode row shows: "S01E05" with both numbers, "E05" with the episode number alone, else
// "EP". Numbers are padded to two digits; longer ones stay whole.
QString episodeCode(const std::optional<int64_t> &seasonNumber, const std::optional<int64_t> &episodeNumber);

// The code in the hero's play label: "S01E05" with both numbers, else "E01" whichever is missing.
QString heroEpisodeCode(const std::optional<int64_t> &seasonNumber, const std::optional<int64_t> &episodeNumber);

} // namespace nimbral
