#pragma once

#include "presentation/widgets/stage/controls_visibility.h"

#include <QString>

namespace nimbral::testing {

// The name of the stage controls' auto-hide timer in a manual timer source.
inline const QString kAutoHideTimer = QString::fromLatin1(ControlsVisibility::kTimerName);

} // namespace nimbral::testing
