/*
 * Copies the controller's part of the diagnostics inputs into a fresh struct and leaves the rest
 * at defaults for the caller.
 */
#include "presentation/widgets/guide/guide_diagnostics_inputs.h"

#include "application/player_controller.h"

namespace nimbral {

GuideDiagnostics::Inputs readGuideDiagnosticsInputs(const PlayerController &controller, ChannelPtr channel) {
    GuideDiagnostics::Inputs in;
    // The parameter is moved from here, so later lines must read in.channel.
    in.channel = std::move(channel);
    in.activeSourceTypeLabel = controller.activeEpgSourceTypeLabel();
    in.activeSourceIdentifier = controller.sanitizedActiveEpgSourceIdentifier();
    if (in.channel) {
        // The named local outlives the pointer that find returns; null leaves manualMapping unset.
        const ManualEpgMappings mappings = controller.manualEpgMappings();
        if (const QString *mapped = mappings.find(in.channel->id())) in.manualMapping = *mapped;
    }
    in.activeProviderTimezone = controller.activeProviderTimezone();
    in.errorMessage = controller.epgErrorMessage();
    in.showingStale = controller.isShowingStaleEpg();
    return in;
}

} // namespace nimbral
