// Stand-ins for getters that the diagnostics report reads and other concerns build: guide navigation and
// channel schedules replace them. The guide stand-ins answer as for a source without any
// guide.
#include "application/player_controller.h"

namespace nimbral {

ChannelPtr PlayerController::selectedGuideChannel() const {
    if (m_guideChannel) return m_guideChannel;
    return m_activeVodContext ? nullptr : m_currentSnapshot.activeChannel();
}

QString PlayerController::activeEpgSourceTypeLabel() const {
    return QStringLiteral("None configured");
}

QString PlayerController::sanitizedActiveEpgSourceIdentifier() const {
    return QStringLiteral("None");
}

std::optional<QString> PlayerController::activeProviderTimezone() const {
    return std::nullopt;
}

} // namespace nimbral
