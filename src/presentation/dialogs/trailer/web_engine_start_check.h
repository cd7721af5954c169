#pragma once

#include "infrastructure/trailer/web_view_backend.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <sys/types.h>

namespace nimbral {

// What decides whether Qt WebEngine may start its sandbox in this process. Chromium does not fail a start it
// cannot make: it ends the whole process (as root with the sandbox on it exits, and without a usable sandbox
// it aborts), so the player asks these first.
struct WebEngineStartConditions {
    // QTWEBENGINE_DISABLE_SANDBOX is set.
    bool sandboxTurnedOffByEnvironment = false;
    // QTWEBENGINE_CHROMIUM_FLAGS, which replaces the engine's arguments from the command line.
    std::optional<QString> chromiumFlags;
    // The application's, program name first; the engine takes those after "--webEngineArgs".
    QStringList applicationArguments;
    uid_t realUserId = 0;
    uid_t effectiveUserId = 0;
    uid_t savedUserId = 0;
    // Asked only when the answer matters.
    std::function<bool()> canCreateUserNamespace;
};

WebEngineStartConditions currentWebEngineStartConditions();

// Why the engine would end the process as it starts; none when it can start.
std::optional<WebViewStartRefusal> webEngineStartRefusal(const WebEngineStartConditions &conditions);

// The refusal in a few English words, for the failure's message and the log.
QString webEngineStartRefusalReason(WebViewStartRefusal refusal);

// Whether this process may create a user namespace and another one inside it, as the engine's sandbox does.
bool canCreateNestedUserNamespace();

} // namespace nimbral
