#pragma once

#include "presentation/dialogs/trailer/web_view_guard_protocol.h"
#include "support/beside_program.h"

#include <QString>

namespace nimbral::testing {

// The guard library lies next to the player, one folder above the test programs.
inline QString guardLibraryOfThisBuild() {
    return besideProgram("..") + QLatin1Char('/') + QString::fromLatin1(web_view_guard::kLibraryFileName);
}

} // namespace nimbral::testing
