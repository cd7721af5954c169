/*
 * Drives TrailerModalDialog with no QML in play: a real DialogRouter, a fake presenter, fake web
 * view backends and manual timers. The tests start show() with a pause task, take the view model
 * from the presenter's top request, attach a null surface so that a backend makes its view, then
 * leave by a close request, an escape message or a press outside. What they check is mostly order:
 * the pause before the dialog, the stop script before the disposal, and the disposal before the
 * show task ends.
 */
#include "presentation/dialogs/trailer/trailer_modal_dialog.h"

#include "presentation/dialogs/fake_dialog_presenter.h"
#include "presentation/dialogs/trailer/trailer_dialog_view_model.h"
#include "presentation/screens/home_screen_state.h"
#include "presentation/theme/l10n_bridge.h"
#include "support/fake_web_view_backend.h"
#include "support/manual_timer_source.h"
#include "support/qstring_print.h"
#include "support/run_task.h"
#include "support/trigger.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

class TrailerModalDialogTest : public ::testing::Test {
protected:
    TrailerModalDialogTest() {
        // Both lambdas capture the fixture, so callerGone is read when the modal asks for it and a
        // test can flip it in the middle of a show.
        modal = std::make_unique<TrailerModalDialog>(
            router, timers, launcher, l10n,
            [this] {
                auto backend = std::make_unique<testing::FakeWebViewBackend>();
                // Only a raw pointer stays here, since ownership goes to the modal. Tests that
                // look at a view after the close hold its shared record instead.
                backends.push_back(backend.get());
                return backend;
            },
            TrailerModalSettings{folder.path()}, [this] { return callerGone; });
    }

    // The pause the details page passes: it records itself and waits for the test.
    std::function<QCoro::Task<>()> pause() {
        return [this]() -> QCoro::Task<> {
            events << QStringLiteral("pause");
            // A trigger fired before this wait lets it through at once, so tests that fire
            // pauseDone first have the dialog open by the time show() returns.
            co_await pauseDone.wait();
        };
    }
    // Null both when nothing is presented and when the top request carries another kind of view
    // model, so callers assert on the result before using it.
    TrailerDialogViewModel *openViewModel() {
        const DialogRequest *request = presenter.top();
        return request ? qobject_cast<TrailerDialogViewModel *>(request->viewModel.get()) : nullptr;
    }
    // Settles the teardown's deferred close and the task's end.
    void settle(QCoro::Task<> &showing) { testing::runTask(std::move(showing)); }

    QTemporaryDir folder;
    HomeScreenState home;
    DialogRouter router{home};
    testing::FakeDialogPresenter presenter{router};
    testing::ManualTimerSource timers;
    std::shared_ptr<testing::FakeBrowserLauncher> launcher = std::make_shared<testing::FakeBrowserLauncher>();
    L10nBridge l10n{QLocale(QLocale::English)};
    std::vector<testing::FakeWebViewBackend *> backends;
    // Declared after the router, timers, launcher and bridge it is built with, so it is destroyed
    // before them.
    std::unique_ptr<TrailerModalDialog> modal;
    testing::Trigger pauseDone;
    QStringList events;
    bool callerGone = false;
};

TEST_F(TrailerModalDialogTest, PausesFirstThenOpensAnUntrackedModalAndResumesNothing) {
    QCoro::Task<> showing = modal->show(pause(), QStringLiteral("Arrival"), QStringLiteral("dQw4w9WgXcQ"));
    EXPECT_EQ(events, QStringList{QStringLiteral("pause")});
    // show() has run up to the wait inside the pause, and nothing may be presented until that wait
    // ends.
    EXPECT_TRUE(presenter.shown.isEmpty());
    pauseDone.fire();
    ASSERT_EQ(presenter.shown, QStringList{QStringLiteral("trailer_modal_dialog")});
    EXPECT_FALSE(presenter.top()->tracked);
    // The router has the dialog open, yet the home state must not count it as a tracked one.
    EXPECT_FALSE(home.isTrackedDialogOpen());
    TrailerDialogViewModel *vm = openViewModel();
    ASSERT_TRUE(vm);
    EXPECT_EQ(vm->title(), QStringLiteral("Arrival"));
    EXPECT_EQ(vm->normalizedBrowserUrl(), QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ"));

    vm->requestClose();
    settle(showing);
    EXPECT_FALSE(router.isAnyOpen());
    // Still the single entry from the start: closing does not run the pause a second time.
    EXPECT_EQ(events, QStringList{QStringLiteral("pause")});
}

TEST_F(TrailerModalDialogTest, ACallerGoneDuringThePauseOpensNothing) {
    QCoro::Task<> showing = modal->show(pause(), QStringLiteral("Arrival"), QStringLiteral("dQw4w9WgXcQ"));
    // Set after show() has begun and before the pause ends, so the test passes only if the flag is
    // read again once the pause is over.
    callerGone = true;
    pauseDone.fire();
    settle(showing);
    EXPECT_TRUE(presenter.shown.isEmpty());
    EXPECT_TRUE(backends.empty());

    // Cleared so that the destroyed modal is the only reason left for the second show to open
    // nothing.
    callerGone = false;
    // pauseDone has already fired and would not hold this show back, so it gets a trigger of its
    // own.
    testing::Trigger secondPause;
    QCoro::Task<> second = modal->show([&]() -> QCoro::Task<> { co_await secondPause.wait(); },
                                       QStringLiteral("Arrival"), QStringLiteral("x"));
    // The modal goes while its show is suspended in the pause. The task must still run to its end,
    // or settle() below would not return.
    modal.reset();
    secondPause.fire();
    settle(second);
    EXPECT_TRUE(presenter.shown.isEmpty());
}

TEST_F(TrailerModalDialogTest, APressOutsideLeavesAtOnceAndTheWebViewIsTornDownAfter) {
    pauseDone.fire();
    QCoro::Task<> showing = modal->show(pause(), QStringLiteral("Arrival"), QStringLiteral("dQw4w9WgXcQ"));
    TrailerDialogViewModel *vm = openViewModel();
    ASSERT_TRUE(vm);
    vm->attachSurface(nullptr);
    ASSERT_EQ(backends.size(), 1u);
    ASSERT_EQ(backends.front()->views.size(), 1u);
    const std::shared_ptr<testing::FakeWebViewRecord> view = backends.front()->views.front();
    EXPECT_EQ(view->loadedUrls.size(), 1u);

    router.dismissedByUser(presenter.lastId);
    settle(showing);
    EXPECT_EQ(view->disposals, 1);
    EXPECT_EQ(view->scripts.size(), 1);
    EXPECT_FALSE(router.isAnyOpen());
}

TEST_F(TrailerModalDialogTest, ThePagesEscapeTearsDownBeforeTheRouteCloses) {
    pauseDone.fire();
    QCoro::Task<> showing = modal->show(pause(), QStringLiteral("Arrival"), QStringLiteral("dQw4w9WgXcQ"));
    TrailerDialogViewModel *vm = openViewModel();
    ASSERT_TRUE(vm);
    vm->attachSurface(nullptr);
    const std::shared_ptr<testing::FakeWebViewRecord> view = backends.front()->views.front();
    backends.front()->post(R"({"type":"escape"})");
    // The view is already disposed of when post() returns, while the route is still open; the
    // close comes only as settle() runs the task.
    EXPECT_EQ(view->disposals, 1);
    EXPECT_TRUE(router.isAnyOpen());
    settle(showing);
    EXPECT_FALSE(router.isAnyOpen());
    // Closing the route afterwards must not dispose of the view again.
    EXPECT_EQ(view->disposals, 1);
}

// However the dialog is left, it goes only once the page has run its stop script: the route stays open through
// an Escape (a second one does nothing), and a press outside, which leaves at once, ends the show only then.
TEST_F(TrailerModalDialogTest, TheDialogEndsOnlyOnceThePageHasStopped) {
    struct Case {
        const char *name;
        bool pressOutside;
    };
    for (const Case &c : {Case{"escape", false}, Case{"press outside", true}}) {
        SCOPED_TRACE(c.name);
        // The pointers from the pass before belong to a dialog that has ended; clearing them makes
        // front() and the size check speak of this pass alone.
        backends.clear();
        testing::Trigger pageStopped;
        pauseDone.fire();
        QCoro::Task<> showing = modal->show(pause(), QStringLiteral("Arrival"), QStringLiteral("dQw4w9WgXcQ"));
        TrailerDialogViewModel *vm = openViewModel();
        ASSERT_TRUE(vm);
        vm->attachSurface(nullptr);
        ASSERT_EQ(backends.size(), 1u);
        const std::shared_ptr<testing::FakeWebViewRecord> view = backends.front()->views.front();
        // Holds the stop script open until pageStopped fires, which freezes the teardown halfway
        // for the checks below.
        view->scriptGate = &pageStopped;
        if (c.pressOutside) {
            router.dismissedByUser(presenter.lastId);
        } else {
            backends.front()->post(R"({"type":"escape"})");
            vm->requestClose();
        }
        // Gives queued work its chance to run, so a close or disposal that was merely posted too
        // early would show up in the checks.
        QCoreApplication::processEvents();
        // The two ways of leaving differ only here: after escape the route is still open, after a
        // press outside it is already gone. In both, the task waits for the script.
        EXPECT_EQ(router.isAnyOpen(), !c.pressOutside);
        EXPECT_FALSE(showing.isReady());
        EXPECT_EQ(view->scripts.size(), 1);
        EXPECT_EQ(view->disposals, 0);

        pageStopped.fire();
        settle(showing);
        EXPECT_FALSE(router.isAnyOpen());
        EXPECT_EQ(view->disposals, 1);
        EXPECT_EQ(view->scripts.size(), 1);
    }
}

} // namespace
} // namespace nimbral
