#pragma once

#include "core/time/clock.h"
#include "domain/models/source_user_activity.h"
#include "harness/xtream_loopback_verification.h"
#include "infrastructure/playback/playback_timer.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace nimbral {

class PlayerController;
class SafeLogger;
class SourceVaultStorage;

// What the home-screen verification drives besides the controller.
struct HomeScreenVerificationTools {
    PlayerController &controller;
    // The vault the controller reads, where the activity is planted before the source exists.
    SourceVaultStorage &vault;
    // The run's own vault root, deleted when the run ends or fails.
    std::optional<QString> temporaryDirectory;
    SafeLogger &logger;
    PlaybackTimerSource &timers;
    // Dates the planted resume points.
    const Clock &clock;
    ScreenshotAction screenshot;
};

// The source id the home-screen verification remembers its account under.
inline constexpr QStringView kHomeScreenSourceId = u"src_synth_demo_home";
// The fictitious provider shown instead of the loopback address, on a reserved example domain.
inline constexpr QStringView kHomeScreenProviderAddress = u"https://streams.example.com";

// The favourites, recent channels and three resume points planted for the home set's account; the resume
// points are 0, 12 and 25 minutes older than `now`.
SourceUserActivity plantedHomeScreenActivity(const Instant &now);

// Photographs the welcome view of the empty vault ("11_welcome_screen_no_source.png"), plants the activity in
// the vault, signs in to a mock provider of the home set on loopback as the remembered source
// "src_synth_demo_home", shows its library under the provider address and photographs the home dashboard
// ("12_home_screen_saved_source.png"). The server is closed and the temporary vault folder deleted when the
// run ends, and before a failure reaches the caller.
QCoro::Task<> runHomeScreenVerification(HomeScreenVerificationTools tools);

} // namespace nimbral
