/*
 * Drives a DialogRouter against a HomeScreenState and a presenter that draws nothing, and checks
 * both the result an opener's task yields and the state left on the home screen. A test opens a
 * request, ends it through closeTop, close, complete or dismissedByUser, and then runs the held
 * task to collect its value. The request has reached the presenter by the time open returns, which
 * is why lastId can be read straight after it. The router writes its tracked flag and interaction
 * count into the shared home state, where the tests read them.
 */
#include "presentation/dialogs/dialog_router.h"

#include "presentation/dialogs/fake_dialog_presenter.h"
#include "presentation/screens/home_screen_state.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <gtest/gtest.h>
#include <optional>

namespace nimbral {
namespace {

using testing::FakeDialogPresenter;
using testing::runTask;

DialogRequest requestFor(const QString &component, bool tracked = true) {
    DialogRequest request;
    request.component = component;
    request.tracked = tracked;
    return request;
}

class DialogRouterTest : public ::testing::Test {
protected:
    // The order matters: the router refers to home, and the presenter refers to the router and
    // unregisters from it in its destructor. Members are destroyed in reverse, so each one goes
    // before what it refers to. The optionals let a test end the presenter or the router early.
    HomeScreenState home;
    std::optional<DialogRouter> router{std::in_place, home};
    std::optional<FakeDialogPresenter> host{std::in_place, *router};
};

TEST_F(DialogRouterTest, ATrackedDialogHoldsTheFlagAndMovesTheCountTwice) {
    struct Case {
        const char *name;
        bool tracked;
        int countMoves;
    };
    const Case cases[] = {{"tracked", true, 2}, {"untracked", false, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases use the same home state and the count is not set back between them, so only
        // the difference is compared.
        const qint64 before = home.interactionCount();
        QCoro::Task<QVariant> opened = router->open(requestFor(QStringLiteral("ManageSourcesDialog"), c.tracked));
        EXPECT_EQ(home.isTrackedDialogOpen(), c.tracked);
        EXPECT_TRUE(router->isAnyOpen());
        EXPECT_TRUE(router->canCloseTop());
        router->closeTop(true);
        EXPECT_EQ(runTask(std::move(opened)), QVariant(true));
        EXPECT_FALSE(home.isTrackedDialogOpen());
        EXPECT_FALSE(router->isAnyOpen());
        EXPECT_EQ(home.interactionCount() - before, c.countMoves);
    }
    // The untracked dialog is dismissed through the presenter as well; tracking changes the home
    // flag and count, not the showing.
    EXPECT_EQ(host->dismissed.size(), 2);
}

TEST_F(DialogRouterTest, AFailureToShowClearsTheFlagAndReachesTheOpener) {
    // The presenter throws from inside present, yet open still returns a task, and the exception
    // comes out when that task is run. By then the flag is already down and the count has moved
    // twice, as for a dialog that opened and closed.
    host->failNextShow = true;
    QCoro::Task<QVariant> opened = router->open(requestFor(QStringLiteral("AccountDeviceDialog")));
    EXPECT_FALSE(home.isTrackedDialogOpen());
    EXPECT_FALSE(router->isAnyOpen());
    EXPECT_EQ(home.interactionCount(), 2);
    EXPECT_THROW(runTask(std::move(opened)), std::runtime_error);

    // With no presenter at all the opener gets the router's own DialogShowError instead of an
    // exception passed on from present.
    router->setPresenter(nullptr);
    EXPECT_THROW(runTask(router->open(requestFor(QStringLiteral("AccountDeviceDialog")))), DialogShowError);
    EXPECT_FALSE(home.isTrackedDialogOpen());
}

TEST_F(DialogRouterTest, ResultsComeFromTheDialogAndAPressOutsideGivesNone) {
    QCoro::Task<QVariant> outside = router->open(requestFor(QStringLiteral("ParentalPinDialog")));
    router->dismissedByUser(host->lastId);
    EXPECT_FALSE(runTask(std::move(outside)).isValid());

    DialogRequest withModel = requestFor(QStringLiteral("LanguagePickerDialog"));
    // The request owns the object, and the QPointer turns null when it is deleted. That deletion
    // may come after the result is delivered, so the test spins until it happens instead of
    // checking at once.
    QPointer<QObject> model = new QObject;
    withModel.viewModel.reset(model.data());
    QCoro::Task<QVariant> picked = router->open(std::move(withModel));
    router->close(model, QStringLiteral("ar"));
    EXPECT_EQ(runTask(std::move(picked)), QVariant(QStringLiteral("ar")));
    testing::spinUntil([&] { return model.isNull(); });
    EXPECT_TRUE(model.isNull()) << "the router deletes the view model once the popup is gone";

    // A second completion of the same dialog changes nothing.
    QCoro::Task<QVariant> once = router->open(requestFor(QStringLiteral("RenamePlaylistDialog")));
    // The first completion decides the result: false is kept, and the later true for the same id
    // is ignored.
    const int id = host->lastId;
    router->complete(id, false);
    router->complete(id, true);
    EXPECT_EQ(runTask(std::move(once)), QVariant(false));
}

TEST_F(DialogRouterTest, ADialogOverADialogClearsTheFlagWhenEitherCloses) {
    for (const bool lowerFirst : {false, true}) {
        SCOPED_TRACE(lowerFirst ? "the lower one closes first" : "the upper one closes first");
        QCoro::Task<QVariant> settings = router->open(requestFor(QStringLiteral("PlaybackSettingsDialog")));
        const int lower = host->lastId;
        QCoro::Task<QVariant> import = router->open(requestFor(QStringLiteral("PlaylistImportDialog")));
        const int upper = host->lastId;
        EXPECT_TRUE(home.isTrackedDialogOpen());

        // The flag is a single switch and not a count of open dialogs, so completing one of two
        // clears it while the other is still up. closeTop then ends whichever is left.
        router->complete(lowerFirst ? lower : upper, QVariant());
        EXPECT_FALSE(home.isTrackedDialogOpen());
        EXPECT_TRUE(router->isAnyOpen());
        router->closeTop();
        EXPECT_FALSE(router->isAnyOpen());
        runTask(std::move(settings));
        runTask(std::move(import));
    }
}

TEST_F(DialogRouterTest, DialogsStillOpenWhenTheRouterGoesCompleteWithoutAResult) {
    QCoro::Task<QVariant> opened = router->open(requestFor(QStringLiteral("ManageSourcesDialog")));
    // The presenter must go first, because its destructor calls the router. The home state
    // outlives both, so the flag can still be read after the router is gone.
    host.reset();
    router.reset();
    EXPECT_FALSE(runTask(std::move(opened)).isValid());
    EXPECT_FALSE(home.isTrackedDialogOpen());
}

} // namespace
} // namespace nimbral
