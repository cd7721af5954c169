#pragma once

#include "harness/companion_verification_tools.h"

#include <QCoro/QCoroTask>

namespace nimbral {

// Reloads the cloud playlists as a user would: the home dashboard's cloud reload button when the dashboard
// shows a playlist, then the account and device dialog's reload button (the controller's reload directly
// when the dialog shows no such button), photographing the workspace and the dialog on the way
// ("cloud_sync_01" to "cloud_sync_04"), and writes "cloud_playlist_sync_report.json" with the sources
// before and after.
QCoro::Task<> runCloudPlaylistSyncVerification(CompanionVerificationTools tools);

} // namespace nimbral
