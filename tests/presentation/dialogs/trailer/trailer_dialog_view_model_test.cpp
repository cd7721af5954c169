/*
 * Checks the trailer dialog's size rule and the view model that decides which body, texts and
 * browser buttons it shows. A fixture joins a real embed controller to a fake web view backend, a
 * manual timer source and a fake browser launcher. Opening starts the load; after that a test
 * posts JSON messages as the web page would and reads the view model's state. Failures have to be
 * set on the fake before opening, because the load runs during it.
 */
#include "presentation/dialogs/trailer/trailer_dialog_view_model.h"

#include "l10n/app_localizations.h"
#include "presentation/dialogs/trailer/trailer_dialog_size.h"
#include "presentation/theme/l10n_bridge.h"
#include "support/fake_web_view_backend.h"
#include "support/manual_timer_source.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

using Status = TrailerEmbedStatus;

TEST(TrailerDialogSizeTest, TheStageKeeps16To9WithinTheWindow) {
    struct Case {
        double width, height;
        TrailerDialogSize expected;
    };
    // The first stage is 1024 wide and 1024 * 9 / 16 = 576 high; the second starts from a height
    // of 496. The third stays at 320 by 180 although the window is only 300 wide. In each case the
    // dialog is as wide as the stage and 56 higher, as in 576 + 56 = 632.
    const Case cases[] = {
        {1280, 720, {1024, 576, 1024, 632}},
        {1000, 600, {496.0 * 16 / 9, 496, 496.0 * 16 / 9, 552}},
        {300, 200, {320, 180, 320, 236}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
        const TrailerDialogSize size = trailerDialogSize(c.width, c.height);
        EXPECT_DOUBLE_EQ(size.stageWidth, c.expected.stageWidth);
        EXPECT_DOUBLE_EQ(size.stageHeight, c.expected.stageHeight);
        EXPECT_DOUBLE_EQ(size.dialogWidth, c.expected.dialogWidth);
        EXPECT_DOUBLE_EQ(size.dialogHeight, c.expected.dialogHeight);
    }
    // Ties the result to a plain number, since the table repeats the 16 / 9 calculation: 496 * 16
    // / 9 is about 881.78.
    EXPECT_NEAR(trailerDialogSize(1000, 600).stageWidth, 881.8, 0.05);
}

// Holds everything one dialog needs and counts how often the view model asks to leave the route.
class TrailerDialogViewModelTest : public ::testing::Test {
protected:
    // Builds the localization, the controller and the view model in that order, since the view
    // model refers to the other two. A test that opens a second time drops its view model first,
    // because this replaces the objects the old one refers to.
    TrailerDialogViewModel &open(const QString &trailerUrl, QLocale locale = QLocale(QLocale::English)) {
        l10n = std::make_unique<L10nBridge>(locale);
        controller = std::make_unique<TrailerEmbedController>(
            backend, timers, TrailerHostSettings{folder.path(), QUrl(QStringLiteral("http://127.0.0.1:9/api"))});
        TrailerDialogInputs inputs;
        inputs.title = QStringLiteral("Arrival");
        inputs.trailerUrl = trailerUrl;
        inputs.closeRoute = [this] { ++routeCloses; };
        // The load begins when the surface is attached, which attachSurface stands for at the end
        // of this function. The link is captured by value, so the callback does not depend on the
        // caller's string.
        inputs.onSurfaceAttached = [this, trailerUrl](QQuickItem *) {
            testing::runTask(controller->initializeAndLoad(trailerUrl));
        };
        viewModel = std::make_unique<TrailerDialogViewModel>(std::move(inputs), *controller, launcher, *l10n);
        viewModel->attachSurface(nullptr);
        return *viewModel;
    }

    // Members are destroyed in reverse order: the view model goes first, then the controller and
    // the localization, and last the timers, backend and folder the controller was given.
    QTemporaryDir folder;
    testing::FakeWebViewBackend backend;
    testing::ManualTimerSource timers;
    std::shared_ptr<testing::FakeBrowserLauncher> launcher = std::make_shared<testing::FakeBrowserLauncher>();
    std::unique_ptr<L10nBridge> l10n;
    std::unique_ptr<TrailerEmbedController> controller;
    std::unique_ptr<TrailerDialogViewModel> viewModel;
    int routeCloses = 0;
};

// Walks one dialog from loading to ready to blocked, so every check builds on the messages posted
// before it.
TEST_F(TrailerDialogViewModelTest, TheHeaderOffersTheBrowserOnlyWhileLoadingOrReady) {
    TrailerDialogViewModel &vm = open(QStringLiteral("dQw4w9WgXcQ"));
    EXPECT_EQ(vm.bodyKey(), QStringLiteral("trailer_modal_loading_state"));
    EXPECT_TRUE(vm.showsHeaderBrowserButton());
    EXPECT_EQ(vm.openInBrowserLabel(), QStringLiteral("Open in browser"));
    EXPECT_EQ(vm.loadingText(), QStringLiteral("Loading embedded trailer..."));
    backend.post(R"({"type":"ready"})");
    EXPECT_EQ(vm.bodyKey(), QStringLiteral("trailer_modal_ready_surface"));
    EXPECT_TRUE(vm.showsHeaderBrowserButton());
    // The owner's refusal arrives after the player was ready and still replaces the surface. The
    // browser button moves from the header into the panel.
    backend.post(R"({"type":"error","code":150})");
    EXPECT_EQ(vm.bodyKey(), QStringLiteral("trailer_modal_blocked_state"));
    EXPECT_FALSE(vm.showsHeaderBrowserButton());
    EXPECT_TRUE(vm.showsPanelBrowserButton());
    EXPECT_FALSE(vm.showsRuntimeGuide());
    EXPECT_EQ(vm.panelTitle(), QStringLiteral("Embedding Disabled by Video Owner"));
    EXPECT_TRUE(vm.panelMessage().contains(QStringLiteral("(Error 150)")));

    // The bare video id is expanded into a full watch address for the browser, and handing it over
    // leaves the dialog open.
    vm.openInBrowser();
    ASSERT_EQ(launcher->opened.size(), 1u);
    EXPECT_EQ(launcher->opened.front().toString(), QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ"));
    EXPECT_FALSE(vm.isClosing());
}

TEST_F(TrailerDialogViewModelTest, AnInvalidLinkShowsItsPanelWithoutABrowserButton) {
    TrailerDialogViewModel &vm = open(QStringLiteral("n/a"));
    EXPECT_EQ(vm.bodyKey(), QStringLiteral("trailer_modal_unavailable_state"));
    EXPECT_EQ(vm.panelTitle(), QStringLiteral("Invalid Trailer Link"));
    EXPECT_FALSE(vm.showsPanelBrowserButton());
    EXPECT_FALSE(vm.showsHeaderBrowserButton());
    // Called although no button is offered: with no usable link nothing may reach the launcher.
    vm.openInBrowser();
    EXPECT_TRUE(launcher->opened.empty());
}

// Without the web engine the panel names the package to install and still hands the trailer to the browser;
// nothing sends the user to a download page.
TEST_F(TrailerDialogViewModelTest, OnlyTheMissingRuntimeOffersTheGuide) {
    // A fake without a version stands for a system without the engine.
    backend.version.reset();
    TrailerDialogViewModel &vm = open(QStringLiteral("https://example.com/t.mp4"));
    // The key is an identifier for finding the panel, not text for the user, so it need not match
    // the engine named in the title.
    EXPECT_EQ(vm.bodyKey(), QStringLiteral("trailer_modal_missing_webview2_state"));
    EXPECT_TRUE(vm.showsRuntimeGuide());
    EXPECT_EQ(vm.panelTitle(), QStringLiteral("Qt WebEngine Not Installed"));
    EXPECT_TRUE(vm.runtimeNote().contains(QStringLiteral("qml6-module-qtwebengine")));
    ASSERT_TRUE(vm.showsPanelBrowserButton());
    vm.openInBrowser();
    ASSERT_EQ(launcher->opened.size(), 1u);
    // A direct link to a video file goes to the browser unchanged, unlike the bare id in the test
    // above.
    EXPECT_EQ(launcher->opened.front().toString(), QStringLiteral("https://example.com/t.mp4"));
}

// Each reason the web engine refuses to start gets what helps for it, in the interface language and without the
// installation guide; only an engine that fails to start for another reason still points at the package.
TEST_F(TrailerDialogViewModelTest, AStartFailureSaysWhatHelpsForItsReason) {
    // One way of failing to start and what the panel must then say. The advice is a pointer to a
    // localization method, and null marks the case that falls back to the installation guide.
    struct Case {
        const char *name;
        std::optional<WebViewStartRefusal> refusal;
        QLocale locale;
        // The advice in the interface language; none where the package is the advice.
        QString (AppLocalizations::*advice)() const;
        // A fixed piece of the expected text. It checks the wording itself, where comparing with
        // the localization only shows that the right message was picked.
        QString mustSay;
    };
    const QLocale english(QLocale::English);
    // Running as root appears twice with the same method but different languages, which shows that
    // the advice follows the locale.
    const Case cases[] = {
        {"root", WebViewStartRefusal::runsAsRoot, english, &AppLocalizations::trailerStartRefusedAsRoot,
         QStringLiteral("Start DarezaZuruvo as a regular user")},
        {"set-user-ID", WebViewStartRefusal::runsSetUserId, english, &AppLocalizations::trailerStartRefusedSetUserId,
         QStringLiteral("as a regular user, without set-user-ID")},
        {"no user namespaces", WebViewStartRefusal::noUserNamespaces, english,
         &AppLocalizations::trailerStartRefusedUserNamespaces,
         QStringLiteral("sysctl kernel.unprivileged_userns_clone=1, and user.max_user_namespaces above 0")},
        {"root, in French", WebViewStartRefusal::runsAsRoot, QLocale(QLocale::French, QLocale::France),
         &AppLocalizations::trailerStartRefusedAsRoot, QStringLiteral("en tant qu’utilisateur normal")},
        {"the engine's own failure", std::nullopt, english, nullptr, QStringLiteral("qml6-module-qtwebengine")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The view model goes before its localization and controller are replaced in open().
        viewModel.reset();
        // A fresh fake clears the error and the view that the previous case left behind.
        backend = testing::FakeWebViewBackend();
        // Set on the next view, because the view that will fail is not made until open() runs the
        // load.
        backend.nextView.initializeError =
            WebViewPlatformError(QStringLiteral("environment"), QStringLiteral("the sandbox refuses"), c.refusal);
        TrailerDialogViewModel &vm = open(QStringLiteral("dQw4w9WgXcQ"), c.locale);
        EXPECT_TRUE(vm.panelMessage().contains(c.mustSay)) << vm.panelMessage().toStdString();
        EXPECT_TRUE(vm.showsPanelBrowserButton());
        // Without an advice method there is nothing to call further down, so this case checks the
        // guide and leaves the loop body early.
        if (!c.advice) {
            EXPECT_EQ(vm.bodyKey(), QStringLiteral("trailer_modal_missing_webview2_state"));
            EXPECT_TRUE(vm.showsRuntimeGuide());
            continue;
        }
        // Read after open(), which has just built this localization for the case's locale.
        const AppLocalizations &texts = l10n->localizations();
        EXPECT_EQ(vm.bodyKey(), QStringLiteral("trailer_modal_unavailable_state"));
        EXPECT_FALSE(vm.showsRuntimeGuide());
        EXPECT_EQ(vm.panelTitle(), texts.trailerStartRefusedTitle());
        EXPECT_EQ(vm.panelMessage(), (texts.*c.advice)());
        EXPECT_FALSE(vm.panelMessage().contains(QStringLiteral("qml6-module-qtwebengine")));
    }
}

TEST_F(TrailerDialogViewModelTest, TextsFollowTheInterfaceLanguage) {
    TrailerDialogViewModel &english = open(QStringLiteral("dQw4w9WgXcQ"));
    EXPECT_EQ(english.subtitle(), QStringLiteral("Official Trailer • Main playback paused"));
    EXPECT_EQ(english.closeLabel(), QStringLiteral("Close"));

    // The reference called english points at this object and must not be used from here on.
    viewModel.reset();
    TrailerDialogViewModel &french = open(QStringLiteral("dQw4w9WgXcQ"), QLocale(QLocale::French, QLocale::France));
    EXPECT_EQ(french.openInBrowserLabel(), l10n->localizations().trailerOpenInBrowser());
    EXPECT_EQ(french.loadingText(), l10n->localizations().trailerLoadingLabel());
    // The subtitle is put together from the trailer tag, a bullet and the notice about paused
    // playback; the notice is spelled out to pin the French wording.
    EXPECT_EQ(french.subtitle(),
              l10n->localizations().trailerModalTag() + QStringLiteral(" • Lecture principale en pause"));
    // The comparisons with the localization would also pass if French fell back to English, so the
    // text must differ from the English one as well.
    EXPECT_NE(french.openInBrowserLabel(), QStringLiteral("Open in browser"));
}

TEST_F(TrailerDialogViewModelTest, TheFirstCloseRequestLatchesAndTearsDownBeforeLeaving) {
    TrailerDialogViewModel &vm = open(QStringLiteral("dQw4w9WgXcQ"));
    int changes = 0;
    // Connected after open(), so notifications from loading are not counted and the zero at the
    // end speaks for closing alone.
    QObject::connect(&vm, &TrailerDialogViewModel::changed, [&] { ++changes; });
    // Escape pressed inside the web page arrives as a message and closes the dialog. The
    // controller is already disposed when post returns, before any event loop turn.
    backend.post(R"({"type":"escape"})");
    EXPECT_TRUE(vm.isClosing());
    EXPECT_TRUE(controller->isDisposed());
    // Two more requests, one direct and one from the page, must change nothing once closing has
    // begun.
    vm.requestClose();
    backend.post(R"({"type":"escape"})");
    // Runs what was queued, so a second route close or disposal that was only deferred would still
    // show up in the counts.
    QCoreApplication::processEvents();
    EXPECT_EQ(routeCloses, 1);
    EXPECT_EQ(backend.view().disposals, 1);
    EXPECT_EQ(changes, 0);
}

} // namespace
} // namespace nimbral
