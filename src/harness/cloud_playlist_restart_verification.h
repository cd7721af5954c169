#pragma once

#include "harness/companion_verification_tools.h"

#include <QCoro/QCoroTask>

namespace nimbral {

// Photographs the workspace shortly after start-up ("cloud_sync_05_workspace_after_restart.png") and writes
// "cloud_playlist_restart_report.json" with the sources that survived the restart, the cloud ids still
// found as vault files included.
QCoro::Task<> runCloudPlaylistRestartVerification(CompanionVerificationTools tools);

} // namespace nimbral
