#include "presentation/dialogs/dialog_router.h"
#include "presentation/dialogs/trailer/trailer_modal_dialog.h"
#include "presentation/dialogs/trailer/web_engine_view_backend.h"
#include "presentation/nimbral_qml_fixture.h"
#include "presentation/screens/home_screen_state.h"
#include "support/fake_web_view_backend.h"
#include "support/loopback_http_server.h"
#include "support/manual_timer_source.h"
#include "support/run_task.h"
#include "trailer_web/guard_library.h"
#include "trailer_web/typed_response.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

using testing::ScriptedResponse;
using testing::spinUntil;
using namespace std::chrono_literals;

// A player stand-in that becomes ready at once and tells the loopback server when it is stopped. A beacon,
// since the dialog navigates the page away right after the stop, which would cancel a fetch in flight.
const char kStubPlayer[] = R"JS(
window.YT = { Player: function (element, options) {
  this.playVideo = function () {};
  this.stopVideo = function () { navigator.sendBeacon('%1/stopped'); };
  this.destroy = function () {};
  var self = this;
  setTimeout(function () { options.events.onReady({ target: self }); }, 0);
} };
window.onYouTubeIframeAPIReady();
)JS";

class TrailerDialogWebTest : public testing::NimbralQmlFixture {
protected:
    QQuickItem *find(const QString &name) { return view().contentItem()->findChild<QQuickItem *>(name); }
    bool served(const QByteArray &path) const {
        for (const auto &request : server.requests())
            if (request.target.startsWith(path)) return true;
        return false;
    }

    testing::LoopbackHttpServer server;
    testing::ManualTimerSource timers;
    QTemporaryDir folder;
    HomeScreenState home;
    DialogRouter router{home};
};

TEST_F(TrailerDialogWebTest, EscapeInsideThePageStopsThePlayerAndClosesTheDialog) {
    server.route(
        QStringLiteral("/iframe_api"),
        testing::typedResponse(200, "text/javascript", QString::fromUtf8(kStubPlayer).arg(server.baseUrl()).toUtf8()));
    ASSERT_TRUE(load("import QtQuick\nimport Nimbral\nItem { required property DialogRouter router\n"
                     "DialogHost { anchors.fill: parent; router: parent.router } }",
                     QSize(1280, 720), {{"router", QVariant::fromValue(&router)}}));
    TrailerModalSettings settings;
    settings.hostDirectory = folder.path() + QStringLiteral("/host");
    settings.playerScriptAddress = QUrl(server.url(QStringLiteral("/iframe_api")));
    TrailerModalDialog modal(
        router, timers, std::make_shared<testing::FakeBrowserLauncher>(), services().l10n(),
        [] {
            return std::make_unique<WebEngineViewBackend>(WebEngineViewBackend::defaultWrapperQml(),
                                                          testing::guardLibraryOfThisBuild());
        },
        settings);
    QCoro::Task<> showing = modal.show({}, QStringLiteral("Arrival"), QStringLiteral("dQw4w9WgXcQ"));

    ASSERT_TRUE(spinUntil(
        [&] {
            QQuickItem *ready = find(QStringLiteral("trailer_modal_ready_surface"));
            return ready && ready->isVisible();
        },
        nimbral::testing::kPatientWait));
    QQuickItem *surface = find(QStringLiteral("trailer_modal_player_surface"));
    ASSERT_TRUE(surface);
    ASSERT_EQ(surface->childItems().size(), 1);
    QQuickItem *page = surface->childItems().front();
    // A click gives the page itself the keyboard, as the user's first click would.
    QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier,
                      page->mapToScene(QPointF(page->width() / 2, page->height() / 2)).toPoint());
    // The renderer takes the keyboard a little after the click and says nothing when it has: Escape is
    // pressed again every 100 ms until the dialog has gone.
    QElapsedTimer sincePress;
    ASSERT_TRUE(spinUntil(
        [&] {
            if (!router.isAnyOpen()) return true;
            if (!sincePress.isValid() || sincePress.elapsed() >= 100) {
                QTest::keyClick(&view(), Qt::Key_Escape);
                sincePress.start();
            }
            return false;
        },
        nimbral::testing::kPatientWait));

    testing::runTask(std::move(showing), nimbral::testing::kPatientWait);
    EXPECT_FALSE(router.isAnyOpen());
    EXPECT_TRUE(spinUntil([&] { return served("/stopped"); }, nimbral::testing::kPatientWait));
}

} // namespace
} // namespace nimbral
