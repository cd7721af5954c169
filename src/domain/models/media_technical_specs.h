#pragma once

#include "core/json/json.h"
#include "core/text/intake_cuts.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace nimbral {

// Technical facts of one stream (picture size, codecs, audio layout, container, bitrate) and the short
// badges the details pages and episode rows show. Immutable; badges are pure functions of the fields.
class MediaTechnicalSpecs {
public:
    struct Fields {
        std::optional<int64_t> width{};
        std::optional<int64_t> height{};
        std::optional<QString> videoCodec{};
        std::optional<QString> audioCodec{};
        std::optional<int64_t> audioChannels{};
        std::optional<QString> channelLayout{}; // as probed, such as "stereo" or "5.1(side)"
        std::optional<QString> container{};     // container extension
        std::optional<int64_t> bitrateKbps{};
    };

    // The members of an Xtream info reply; nullptr stands for an absent member.
    struct XtreamProbe {
        const json::Json *rawVideo = nullptr;
        const json::Json *rawAudio = nullptr;
        const json::Json *rawBitrate = nullptr;
        std::optional<QString> containerExtension{};
    };

    MediaTechnicalSpecs() = default;
    explicit MediaTechnicalSpecs(Fields fields) : m_fields(std::move(fields)) {}

    // None when the probe reports nothing and there is no container; sizes and counts below 1 are dropped. The
    // provider's names (codecs, channel layout, container) are cut to kShownNameLimit, counted in `cuts` when given.
    static std::optional<MediaTechnicalSpecs> fromXtreamProbe(const XtreamProbe &probe,
                                                              text::IntakeCuts *cuts = nullptr);

    const std::optional<int64_t> &width() const { return m_fields.width; }
    const std::optional<int64_t> &height() const { return m_fields.height; }
    const std::optional<QString> &videoCodec() const { return m_fields.videoCodec; }
    const std::optional<QString> &audioCodec() const { return m_fields.audioCodec; }
    const std::optional<int64_t> &audioChannels() const { return m_fields.audioChannels; }
    const std::optional<QString> &channelLayout() const { return m_fields.channelLayout; }
    const std::optional<QString> &container() const { return m_fields.container; }
    const std::optional<int64_t> &bitrateKbps() const { return m_fields.bitrateKbps; }

    std::optional<QString> resolutionBadge() const; // "1080p FHD", or "720×576 SD" below HD
    std::optional<QString> dimensionsBadge() const; // "1920×1080"
    std::optional<QString> videoCodecBadge() const; // "HEVC", "H.264", …
    std::optional<QString> audioBadge() const;      // "E-AC-3 5.1 ch", "AAC 2.0 Stereo", …
    std::optional<QString> bitrateBadge() const;    // "800 kbps", "2.5 Mbps"
    std::optional<QString> containerBadge() const;  // "MKV"
    // A resolution, video codec or audio badge; bitrate, container and dimensions alone do not count.
    bool hasVerifiedStreamSpecs() const;

private:
    Fields m_fields;
};

} // namespace nimbral
