#pragma once

#include "domain/models/saved_source_record.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>

namespace nimbral {

class HomeScreenDialogs;
class PlayerController;

// The dialog openers that the top bar, the sources menu and the welcome workspace call. The home screen
// hands in its own; tests record the calls.
struct UpperBandOpeners {
    std::function<void()> openImport;
    std::function<void()> openXtreamLogin;
    std::function<void()> openDirectStream;
    std::function<void()> openSettings;
    std::function<void()> openLanguagePicker;
    std::function<void()> openAccountDevice;
    std::function<void()> openManageSources;
    std::function<void()> openGlobalSearch;
    std::function<void()> tapParentalStatus;
    std::function<void(SavedSourceRecord)> openRenamePlaylist;
    std::function<void(SavedSourceRecord)> openEditSource;
};

// The home screen's openers; the dialogs and the controller, whose log takes the failures, must outlive
// every call.
UpperBandOpeners upperBandOpenersOf(HomeScreenDialogs &dialogs, PlayerController &controller);

// Lets a controller operation started from a button run on by itself; a failure is logged under `what`.
void runControllerOperation(PlayerController &controller, QCoro::Task<> task, const char *what);
void runControllerOperation(PlayerController &controller, QCoro::Task<bool> task, const char *what);

} // namespace nimbral
