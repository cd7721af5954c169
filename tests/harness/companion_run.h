#pragma once

#include "application/player_controller.h"
#include "core/json/json.h"
#include "harness/companion_verification_tools.h"
#include "harness/immediate_timer_source.h"
#include "support/controller/controller_rig.h"
#include "support/json_keys.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

namespace nimbral::testing {

// The tools of a companion run over a rig's controller, with time passing at once. Screenshots, presses and
// dialog closes are recorded; what a press or the opened dialog starts is up to each test.
class CompanionRun {
public:
    CompanionRun() { rig.build(); }

    CompanionVerificationTools tools() {
        return CompanionVerificationTools{
            .controller = rig.controller(),
            .vault = rig.vault->storage(),
            .logger = rig.logger,
            .timers = timers,
            .clock = rig.clock,
            .reportsDirectory = folder.path(),
            .screenshot = [this](QString fileName) -> QCoro::Task<> {
                screenshots.append(fileName);
                co_return;
            },
            .windowBuilt = [this] { return windowBuilt; },
            .pressButton =
                [this](const QString &key) {
                    presses.append(key);
                    return onPress(key);
                },
            .openAccountDialog =
                [this] {
                    if (!dialogHost) return false;
                    ++dialogsOpened;
                    onDialogOpened();
                    return true;
                },
            .closeTopDialog = [this] { ++dialogsClosed; },
        };
    }

    QStringList lines(const QString &tag) const {
        QStringList found;
        for (const SafeLogEntry &entry : rig.logger.entries())
            if (entry.tag() == tag) found.append(entry.message());
        return found;
    }

    // The report written into the folder; null when there is none.
    json::Json report(const QString &fileName) const {
        QFile file(folder.filePath(fileName));
        if (!file.open(QIODevice::ReadOnly)) return nullptr;
        return json::Json::parse(file.readAll().toStdString());
    }

    // How many poll periods of 250 ms the run waited.
    int pollWaits() const {
        return static_cast<int>(
            std::count(timers.intervals.begin(), timers.intervals.end(), std::chrono::milliseconds(250)));
    }

    ControllerRig rig;
    ImmediateTimerSource timers;
    QTemporaryDir folder;
    QStringList screenshots;
    QStringList presses;
    int dialogsOpened = 0;
    int dialogsClosed = 0;
    bool windowBuilt = true;
    bool dialogHost = true;
    std::function<bool(const QString &)> onPress = [](const QString &) { return false; };
    std::function<void()> onDialogOpened = [] {};
};

} // namespace nimbral::testing
