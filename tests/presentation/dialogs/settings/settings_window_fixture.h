/*
 * Builds a settings window view model whose outward calls are captured by the test instead of
 * opening real dialogs. `open` wires callbacks that append a line to `calls`, and the two that
 * need an answer each queue a shared pending entry and suspend a coroutine on it. The test then
 * calls `answerConfirmation` or `answerPin`, which takes the oldest entry and resumes that
 * coroutine on the spot. Work the window posts to the event loop shows only after `settle`.
 */
#pragma once

#include "core/async/run_detached.h"
#include "presentation/dialogs/fake_file_dialogs.h"
#include "presentation/dialogs/settings/settings_window_view_model.h"
#include "presentation/theme/l10n_bridge.h"
#include "support/controller/controller_rig.h"
#include "support/fake_clipboard_service.h"
#include "support/run_task.h"

#include <QStringList>
#include <QVariant>
#include <deque>
#include <gtest/gtest.h>
#include <memory>

namespace nimbral::testing {

// A settings window over a controller on fakes. What the window calls is written to `calls` in order
// ("close", "xtream", "rename src_a"); the confirmation and the PIN dialog wait until the test answers.
class SettingsWindowFixture : public ::testing::Test {
protected:
    // An answer the test gives later to a dialog the window awaits.
    template <typename T> struct Pending {
        std::coroutine_handle<> waiter;
        std::optional<T> answer;
        // The answer is stored before the resume because `await_resume` reads it at once. The
        // handle is cleared first, since the resumed coroutine may run to its end inside this
        // call. With nobody waiting yet, the stored answer makes `await_ready` true and a later
        // await does not suspend.
        void give(T value) {
            answer = std::move(value);
            if (auto handle = std::exchange(waiter, nullptr)) handle.resume();
        }
    };
    // Shares its pending answer, so a copy the coroutine frame makes still reaches it.
    template <typename T> struct PendingAwaiter {
        std::shared_ptr<Pending<T>> pending;
        bool await_ready() const { return pending->answer.has_value(); }
        void await_suspend(std::coroutine_handle<> handle) { pending->waiter = handle; }
        T await_resume() { return *pending->answer; }
    };

    void SetUp() override { rig.build(); }

    // Answers every open dialog while the window still exists, a null variant for a PIN and false
    // for a removal, so no coroutine stays suspended. Loops, because a resumed coroutine may open
    // another dialog. The window goes before the members its callbacks use through `this`, such as
    // `calls`, which is declared after it and would otherwise be destroyed first.
    void TearDown() override {
        while (!pins.empty())
            answerPin(QVariant());
        while (!confirmations.empty())
            answerConfirmation(false);
        window.reset();
        settle();
    }

    PlayerControllerPeer &controller() { return rig.controller(); }

    SettingsWindowViewModel &open(SettingsSection initial = SettingsSection::sourcesAccounts) {
        PlaybackSettingsDialogInputs inputs;
        inputs.initialSection = initial;
        inputs.onAddXtreamAccount = [this] { calls << QStringLiteral("xtream"); };
        inputs.onImportPlaylist = [this] { calls << QStringLiteral("import"); };
        inputs.onOpenDirectStream = [this] { calls << QStringLiteral("direct stream"); };
        inputs.onRenamePlaylist = [this](SavedSourceRecord record) { calls << "rename " + record.sourceId(); };
        inputs.onEditSource = [this](SavedSourceRecord record) { calls << "edit " + record.sourceId(); };
        inputs.onToggleFullscreen = toggleFullscreen;
        SettingsWindowOpeners openers;
        openers.confirmRemoveSource = [this](SavedSourceRecord record) {
            calls << "confirm removal " + record.sourceId();
            return waitForConfirmation();
        };
        openers.openGuideFeedDialog = [this] { return recordGuideFeed(); };
        openers.openParentalPin = [this](ParentalPinDialogInputs pin) {
            // Recorded by the mode's number, so a mode of value 1 gives "pin 1".
            calls << QStringLiteral("pin %1").arg(static_cast<int>(pin.mode));
            return waitForPin();
        };
        openers.clipboard = clipboard;
        openers.fileDialogs = fileDialogs;
        openers.openTrackSelector = [this](TrackSelectorDialogInputs selector) {
            // The title is read before the next line moves the inputs away.
            calls << "tracks " + selector.title;
            trackSelectors.push_back(std::move(selector));
        };
        openers.openLanguagePicker = [this] { calls << QStringLiteral("language picker"); };
        openers.openLicenses = [this] { calls << QStringLiteral("licenses"); };
        // The close callback reaches the window through the `window` member, so it must not run
        // before this assignment is done.
        window = std::make_unique<SettingsWindowViewModel>(
            controller(), std::move(inputs), std::move(openers),
            [this] {
                calls << QStringLiteral("close");
                window->dialogClosed();
            },
            l10n, *rig.timers);
        return *window;
    }

    // Lets the window's queued recompute run.
    static void settle() {
        // Later passes pick up events that handling the earlier ones has posted.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // Needs a waiting confirmation, as `front` on an empty queue is undefined. The entry leaves
    // the queue before the resume, which may queue a new one.
    void answerConfirmation(bool answer) {
        auto pending = confirmations.front();
        confirmations.pop_front();
        pending->give(answer);
    }
    void answerPin(QVariant answer) {
        auto pending = pins.front();
        pins.pop_front();
        pending->give(std::move(answer));
    }

    ControllerRig rig;
    L10nBridge l10n{QLocale(QLocale::English)};
    std::shared_ptr<FakeClipboardService> clipboard = std::make_shared<FakeClipboardService>();
    std::shared_ptr<FakeFileDialogs> fileDialogs = std::make_shared<FakeFileDialogs>();
    std::unique_ptr<SettingsWindowViewModel> window;
    QStringList calls;
    std::deque<std::shared_ptr<Pending<bool>>> confirmations;
    std::deque<std::shared_ptr<Pending<QVariant>>> pins;
    std::vector<TrackSelectorDialogInputs> trackSelectors;
    // The home screen's fullscreen toggle, when a test gives one before `open`.
    std::function<void()> toggleFullscreen;

private:
    // A QCoro task starts running when called, so the entry is already queued when the window gets
    // the task back.
    QCoro::Task<bool> waitForConfirmation() {
        auto pending = std::make_shared<Pending<bool>>();
        confirmations.push_back(pending);
        PendingAwaiter<bool> answer{pending};
        co_return co_await answer;
    }
    QCoro::Task<QVariant> waitForPin() {
        auto pending = std::make_shared<Pending<QVariant>>();
        pins.push_back(pending);
        PendingAwaiter<QVariant> answer{pending};
        co_return co_await answer;
    }
    // Finishes without suspending, so the window's await goes straight on and the test has nothing
    // to answer.
    QCoro::Task<> recordGuideFeed() {
        calls << QStringLiteral("guide feed");
        co_return;
    }
};

} // namespace nimbral::testing
