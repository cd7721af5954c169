#pragma once

#include "harness/companion_verification_tools.h"

#include <QCoro/QCoroTask>

namespace nimbral {

// Opens the account and device dialog, waits for its pairing QR code, photographs it as
// "91_live_windows_companion_qr_verified.png", writes "companion_qr_verification.json" with the device and
// pairing-session facts and closes the dialog. Without a dialog host it does none of that. A session that
// never arrives still gives the screenshot and a report whose "pairingSession" is null.
QCoro::Task<> runCompanionQrVerification(CompanionVerificationTools tools);

} // namespace nimbral
