#pragma once

#include "presentation/widgets/guide/guide_diagnostics.h"

namespace nimbral {

class PlayerController;

// The diagnosis inputs the controller holds for `channel`: the active guide source, the channel's manual
// mapping, the provider's time zone, the guide error and staleness. Channel, schedule, programme and time
// are the caller's.
GuideDiagnostics::Inputs readGuideDiagnosticsInputs(const PlayerController &controller, ChannelPtr channel);

} // namespace nimbral
