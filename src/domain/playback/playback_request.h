#pragma once

#include "domain/models/channel.h"

#include <chrono>
#include <optional>

namespace nimbral {

// What the controller asks the engine to open.
class PlaybackRequest {
public:
    // Every request carries the time after which the engine's open watchdog gives up.
    static constexpr std::chrono::microseconds kOpenTimeout = std::chrono::seconds(18);

    PlaybackRequest(ChannelPtr channel, bool isLive,
                    std::optional<std::chrono::microseconds> initialPosition = std::nullopt, bool subtitlesOff = false)
        : m_channel(std::move(channel)), m_initialPosition(initialPosition), m_isLive(isLive),
          m_subtitlesOff(subtitlesOff) {}

    const ChannelPtr &channel() const { return m_channel; }
    std::chrono::microseconds openTimeout() const { return m_openTimeout; }
    // The resume point of a movie or episode; see `effectiveInitialPosition`.
    const std::optional<std::chrono::microseconds> &initialPosition() const { return m_initialPosition; }
    bool isLive() const { return m_isLive; }
    // The stream shows no subtitle from its first frame; otherwise the player keeps or makes its own choice.
    bool subtitlesOff() const { return m_subtitlesOff; }

    // The resume point the engine honours: none for live streams and below one microsecond.
    std::optional<std::chrono::microseconds> effectiveInitialPosition() const {
        if (m_isLive || !m_initialPosition || *m_initialPosition < std::chrono::microseconds(1)) return std::nullopt;
        return m_initialPosition;
    }

private:
    ChannelPtr m_channel;
    std::chrono::microseconds m_openTimeout = kOpenTimeout;
    std::optional<std::chrono::microseconds> m_initialPosition;
    bool m_isLive;
    bool m_subtitlesOff;
};

} // namespace nimbral
