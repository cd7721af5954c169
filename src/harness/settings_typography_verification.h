#pragma once

#include "harness/settings_section_capture.h"

#include <QCoro/QCoroTask>

namespace nimbral {

class PlayerController;

// What the settings typography run drives besides the controller.
struct SettingsTypographyVerificationTools {
    PlayerController &controller;
    SettingsCaptureTools capture;
};

// Signs in to a loopback provider of the settings set (remembered, in the run's own vault), prefers English
// audio and Arabic subtitles at size 24, logs whether the dialog router and its host exist and, with both,
// photographs the settings window's six pages at 100 %, the advanced page with diagnostics on, scrolled
// and with the focus moved on, and the playback and audio pages at 125 % and 150 %. The server is closed
// on every path; a failure reaches the caller.
QCoro::Task<> runSettingsTypographyVerification(SettingsTypographyVerificationTools tools);

} // namespace nimbral
