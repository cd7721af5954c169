#pragma once

#include "support/controller/player_controller_peer.h"

#include <QString>

namespace nimbral::testing {

// A verifier of the PIN "1234", made once per program: each derivation takes tens of milliseconds.
const QString &verifierOf1234();

struct ParentalArrangement {
    bool enabled = true;
    QString storedPin = verifierOf1234(); // as `parentalPin` holds it
    bool blockAdult = true;
    bool unlocked = false;
};

// Sets the three parental preferences and the session in memory: nothing is saved, recomputed or notified.
void arrangeParental(PlayerControllerPeer &controller, const ParentalArrangement &arrangement);

} // namespace nimbral::testing
