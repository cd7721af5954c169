/*
 * Supplies a ready PIN verifier and writes a parental setup into the controller's members, leaving
 * the other playback preferences as they were.
 */
#include "support/controller/parental_arrangement.h"

#include "domain/models/parental_pin.h"

namespace nimbral::testing {

const QString &verifierOf1234() {
    // Derived on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QString verifier = ParentalPin::hash(u"1234");
    return verifier;
}

void arrangeParental(PlayerControllerPeer &controller, const ParentalArrangement &arrangement) {
    PlaybackPreferences::Changes changes;
    changes.parentalControlEnabled = arrangement.enabled;
    changes.parentalPin = arrangement.storedPin;
    changes.parentalBlockAdultCategories = arrangement.blockAdult;
    controller.m_playbackPreferences = controller.m_playbackPreferences.copyWith(changes);
    controller.m_isParentalSessionUnlocked = arrangement.unlocked;
}

} // namespace nimbral::testing
