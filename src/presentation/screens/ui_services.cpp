#include "presentation/screens/ui_services.h"

namespace nimbral {

UiServices UiServices::production() {
    return UiServices{std::make_shared<SystemClock>(), std::make_shared<QtPlaybackTimerSource>(),
                      std::make_shared<ArtworkCache>()};
}

} // namespace nimbral
