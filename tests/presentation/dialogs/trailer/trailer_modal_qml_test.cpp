#include "presentation/dialogs/trailer/trailer_modal_dialog.h"

#include "presentation/dialogs/dialog_router.h"
#include "presentation/nimbral_qml_fixture.h"
#include "presentation/screens/home_screen_state.h"
#include "presentation/screens/shortcut_router.h"
#include "support/fake_web_view_backend.h"
#include "support/manual_timer_source.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

using testing::spinUntil;

// The trailer dialog through the router and DialogHost.qml in a 1280 x 720 window, on fake web views.
class TrailerModalQmlTest : public testing::NimbralQmlFixture {
protected:
    void SetUp() override {
        NimbralQmlFixture::SetUp();
        if (IsSkipped()) return;
        modal.emplace(
            router, timers, launcher, services().l10n(),
            [this] {
                auto backend = std::make_unique<testing::FakeWebViewBackend>();
                backends.push_back(backend.get());
                return backend;
            },
            TrailerModalSettings{folder.path()});
    }

    QQuickItem *popupItem(const QString &name) {
        return view().contentItem()->window()->contentItem()->findChild<QQuickItem *>(name);
    }

    // Opens the dialog over a host in the window; the task completes once it has closed.
    QCoro::Task<> openTrailer(const QString &url) {
        EXPECT_TRUE(load("import QtQuick\nimport Nimbral\nItem { required property DialogRouter router\n"
                         "DialogHost { anchors.fill: parent; router: parent.router } }",
                         QSize(1280, 720), {{"router", QVariant::fromValue(&router)}}));
        QCoro::Task<> showing = modal->show({}, QStringLiteral("Arrival"), url);
        EXPECT_TRUE(spinUntil([&] { return popupItem(QStringLiteral("trailer_modal_16_9_stage")) != nullptr; }));
        waitForFrame();
        return showing;
    }

    // Keys go straight to the item and up its parents, as the window delivers them: test windows on one
    // display take the activation from each other, which would drop keys sent through the window.
    static void pressEscapeOn(QQuickItem *item) {
        for (; item; item = item->parentItem()) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(item, &press);
            if (press.isAccepted()) return;
        }
        ADD_FAILURE() << "nothing took Escape";
    }

    // The record outlives the backend, which ends with the dialog.
    std::shared_ptr<testing::FakeWebViewRecord> onlyView() const {
        return backends.size() == 1 && backends.front()->views.size() == 1 ? backends.front()->views.front() : nullptr;
    }

    void TearDown() override {
        modal.reset();
        NimbralQmlFixture::TearDown();
    }

    QTemporaryDir folder;
    HomeScreenState home;
    DialogRouter router{home};
    testing::ManualTimerSource timers;
    std::shared_ptr<testing::FakeBrowserLauncher> launcher = std::make_shared<testing::FakeBrowserLauncher>();
    std::vector<testing::FakeWebViewBackend *> backends;
    std::optional<TrailerModalDialog> modal;
};

TEST_F(TrailerModalQmlTest, EscapeWhileLoadingClosesOnceAndNoShortcutActsWhileOpen) {
    QCoro::Task<> showing = openTrailer(QStringLiteral("dQw4w9WgXcQ"));
    QQuickItem *stage = popupItem(QStringLiteral("trailer_modal_16_9_stage"));
    ASSERT_TRUE(stage);
    EXPECT_EQ(stage->size(), QSizeF(1024, 576));
    const std::shared_ptr<testing::FakeWebViewRecord> webView = onlyView();
    ASSERT_TRUE(webView);
    EXPECT_TRUE(popupItem(QStringLiteral("trailer_modal_loading_state"))->isVisible());
    EXPECT_TRUE(popupItem(QStringLiteral("trailer_modal_header_open_browser_button"))->isVisible());

    // The workspace shortcuts stand down while any dialog is up, this untracked one included.
    EXPECT_FALSE(home.isTrackedDialogOpen());
    EXPECT_TRUE(router.isAnyOpen());
    EXPECT_TRUE(isPopupShownOver(&view()));

    pressEscapeOn(stage);
    pressEscapeOn(stage);
    testing::runTask(std::move(showing));
    EXPECT_FALSE(router.isAnyOpen());
    EXPECT_EQ(webView->disposals, 1);
    EXPECT_EQ(webView->scripts.size(), 1);
}

TEST_F(TrailerModalQmlTest, APressOnTheDimmedAreaClosesAndTearsTheViewDown) {
    QCoro::Task<> showing = openTrailer(QStringLiteral("dQw4w9WgXcQ"));
    const std::shared_ptr<testing::FakeWebViewRecord> webView = onlyView();
    ASSERT_TRUE(webView);
    QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    testing::runTask(std::move(showing));
    EXPECT_FALSE(router.isAnyOpen());
    EXPECT_EQ(webView->disposals, 1);
}

TEST_F(TrailerModalQmlTest, TheFallbackPanelOffersItsButtonsAndItsCloseButtonCloses) {
    QCoro::Task<> showing = openTrailer(QStringLiteral("n/a"));
    ASSERT_TRUE(spinUntil([&] { return popupItem(QStringLiteral("trailer_modal_unavailable_state")) != nullptr; }));
    EXPECT_FALSE(popupItem(QStringLiteral("trailer_modal_open_browser_button"))->isVisible());
    // No download page to send anyone to: the package is named in the panel instead.
    EXPECT_EQ(popupItem(QStringLiteral("trailer_modal_webview2_guide_button")), nullptr);
    EXPECT_FALSE(popupItem(QStringLiteral("trailer_modal_header_open_browser_button"))->isVisible());
    QQuickItem *close = popupItem(QStringLiteral("trailer_modal_fallback_close_button"));
    ASSERT_TRUE(close);
    waitForFrame();
    QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier,
                      close->mapToScene(QPointF(close->width() / 2, close->height() / 2)).toPoint());
    testing::runTask(std::move(showing));
    EXPECT_FALSE(router.isAnyOpen());
}

} // namespace
} // namespace nimbral
