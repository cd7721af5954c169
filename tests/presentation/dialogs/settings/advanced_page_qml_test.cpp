/*
 * Drives the advanced settings page as real QML in a window, from the home screen's openers
 * through the dialog router to mouse clicks on single items. Input arrives as clicks, as calls to
 * the controller or as snapshots published by the rig's engine. Outcomes are read from items found
 * by name, from the fake clipboard and file dialog, and from the logger. Changes may need turns of
 * the event loop, so the tests wait for a condition or a frame where they depend on one.
 */
#include "core/logging/safe_logger.h"
#include "presentation/dialogs/dialog_router.h"
#include "presentation/dialogs/fake_file_dialogs.h"
#include "presentation/nimbral_qml_fixture.h"
#include "presentation/screens/home_screen_dialogs.h"
#include "presentation/screens/home_screen_state.h"
#include "support/controller/controller_rig.h"
#include "support/controller/playback_fixtures.h"
#include "support/event_loop_probe.h"
#include "support/fake_clipboard_service.h"
#include "support/run_task.h"

#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

using namespace std::chrono_literals;
using testing::spinUntil;

// The settings window on its Advanced page in a window, opened by the home screen's openers with a fake
// clipboard and file dialog.
class AdvancedPageQmlTest : public testing::NimbralQmlFixture {
protected:
    // The order follows what each step needs: the base fixture comes first, then the rig builds
    // its controller, then the openers are created from the controller, the router and the base's
    // services. The fakes are set before a test can open a dialog that uses them.
    void SetUp() override {
        NimbralQmlFixture::SetUp();
        rig.build();
        openers.emplace(rig.controller(), home, router, services().l10n(), *rig.timers);
        openers->setClipboard(clipboard);
        openers->setFileDialogs(fileDialogs);
        // The router is a required property of the root item, so it has to be passed along with
        // the load. The host is then in place for the dialogs that the tests open through the same
        // router.
        ASSERT_TRUE(load("import QtQuick\nimport Nimbral\nItem { required property DialogRouter router\n"
                         "DialogHost { router: parent.router } }",
                         QSize(1280, 900), {{"router", QVariant::fromValue(&router)}}));
    }

    // The order matters: the dialogs are closed first, the QML base is torn down while the openers
    // still exist, and the openers go before the Nimbral base, because they were built with its
    // services.
    void TearDown() override {
        while (router.isAnyOpen())
            router.closeTop();
        testing::QmlFixture::TearDown();
        openers.reset();
        NimbralQmlFixture::TearDown();
    }

    // Scrolls the page so the item is inside the view, then clicks its centre.
    void click(QQuickItem *item) {
        QQuickItem *scroller = visualItem(QStringLiteral("settings_page_scroller"));
        // An assertion in this helper leaves only the helper, not the test that called it, so the
        // test goes on with the failure recorded.
        ASSERT_NE(scroller, nullptr);
        // The item's place in the view plus the scroll offset gives its place in the content. With
        // contentY 200 and the item 500 below the top of the view, top is 700 and the page scrolls
        // to 660, which leaves 40 above the item. Near the start of the page the maximum keeps the
        // offset from going below 0.
        const double top = item->mapToItem(scroller, QPointF(0, 0)).y() + scroller->property("contentY").toDouble();
        scroller->setProperty("contentY", std::max(0.0, top - 40));
        ASSERT_TRUE(waitForFrame());
        // The click point is worked out only after the frame, so that it belongs to the scrolled
        // position.
        const QPointF centre(item->width() / 2, item->height() / 2);
        QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, item->mapToScene(centre).toPoint());
    }

    testing::ControllerRig rig;
    HomeScreenState home;
    // Built from home, so it must be declared after it.
    DialogRouter router{home};
    // Optional because the openers need the rig's controller, which is requested only after
    // build() has run in SetUp().
    std::optional<HomeScreenDialogs> openers;
    // The fakes are shared with the openers; the test keeps its own pointers to read what was
    // copied or asked for.
    std::shared_ptr<testing::FakeClipboardService> clipboard = std::make_shared<testing::FakeClipboardService>();
    std::shared_ptr<testing::FakeFileDialogs> fileDialogs = std::make_shared<testing::FakeFileDialogs>();
};

TEST_F(AdvancedPageQmlTest, TheDiagnosticsSwitchShowsThePanelWithItsFixedLogBox) {
    openers->openPlaybackSettingsDialog(SettingsSection::advanced);
    ASSERT_NE(shownVisualItem(QStringLiteral("settings_section_advanced")), nullptr);
    QQuickItem *streamButton = shownVisualItem(QStringLiteral("diagnostics_copy_external_stream_button"));
    ASSERT_NE(streamButton, nullptr);
    EXPECT_FALSE(streamButton->isEnabled()) << "nothing plays";
    ASSERT_NE(shownVisualItem(QStringLiteral("diagnostics_external_copy_warning")), nullptr);
    // This lookup also finds hidden items, as the hidden notice in the export test shows, so null
    // means that the button does not exist at all.
    EXPECT_EQ(visualItem(QStringLiteral("advanced_clear_logs_button")), nullptr) << "no panel while off";

    QQuickItem *toggle = shownVisualItem(QStringLiteral("advanced_diagnostics_enabled_switch"));
    ASSERT_NE(toggle, nullptr);
    click(toggle);
    // The click reaches the controller through the page, so the panel's items are looked up only
    // once diagnostics are reported as on.
    ASSERT_TRUE(spinUntil([&] { return rig.controller().isDiagnosticsEnabled(); }));

    QQuickItem *logBox = shownVisualItem(QStringLiteral("advanced_log_box"));
    ASSERT_NE(logBox, nullptr);
    EXPECT_DOUBLE_EQ(logBox->height(), 175);
    for (const char *key : {"advanced_copy_redacted_diagnostics_button", "advanced_export_redacted_diagnostics_button",
                            "settings_epg_diagnostics_panel", "diag_epg_source", "diag_outcome_range"}) {
        SCOPED_TRACE(key);
        EXPECT_NE(shownVisualItem(QString::fromLatin1(key)), nullptr);
    }

    // A line with known words is logged so that the copied report can be recognised by it.
    rig.logger.info(QStringLiteral("Test"), QStringLiteral("before clearing"));
    click(shownVisualItem(QStringLiteral("advanced_copy_redacted_diagnostics_button")));
    ASSERT_TRUE(spinUntil([&] { return clipboard->texts.size() == 1; }));
    EXPECT_TRUE(clipboard->texts.front().contains(QStringLiteral("before clearing")));
    ASSERT_NE(shownVisualItem(QStringLiteral("settings_notice")), nullptr);

    click(shownVisualItem(QStringLiteral("advanced_clear_logs_button")));
    EXPECT_NE(shownVisualItem(QStringLiteral("advanced_log_empty")), nullptr);
    // Clearing must empty the logger itself, not just the rows on the page.
    EXPECT_TRUE(rig.logger.entries().isEmpty());
}

TEST_F(AdvancedPageQmlTest, ExportAsksTheSaveDialogAndACancelShowsNothing) {
    // Diagnostics are turned on before the page opens, so the export button is there without a
    // click on the switch.
    rig.controller().setDiagnosticsEnabled(true);
    openers->openPlaybackSettingsDialog(SettingsSection::advanced);
    QQuickItem *exportButton = shownVisualItem(QStringLiteral("advanced_export_redacted_diagnostics_button"));
    ASSERT_NE(exportButton, nullptr);
    click(exportButton);
    ASSERT_TRUE(spinUntil([&] { return fileDialogs->requests.size() == 1; }));
    // Only the start of the request is compared, because the suggested file name goes on with the
    // time.
    EXPECT_TRUE(fileDialogs->requests.front().startsWith(
        QStringLiteral("Export Redacted DarezaZuruvo Diagnostics [txt,log] darezazuruvo_diagnostics_")));
    QQuickItem *notice = visualItem(QStringLiteral("settings_notice"));
    ASSERT_NE(notice, nullptr);
    // The notice item exists even when it has nothing to show, so its visibility is what tells.
    EXPECT_FALSE(notice->isVisible());
}

// The page names the channel that plays; one named with a hundred thousand or a million letters and no space
// shows there as far as the page has room, without holding the window.
// The window's thread is held by its own work between two turns of its loop; the render thread's first
// compile of a software shader, which it may wait for, is not the view's doing.
TEST_F(AdvancedPageQmlTest, AChannelWithAHugeNamePlayingDoesNotHoldThePage) {
    // The page is opened with a short name first, so that building it is not part of what the
    // probe measures later.
    rig.engine.publish(testing::snapshotOf(testing::liveChannel(QStringLiteral("short")), PlaybackStatus::playing));
    openers->openPlaybackSettingsDialog(SettingsSection::advanced);
    ASSERT_NE(shownVisualItem(QStringLiteral("settings_section_advanced")), nullptr);
    ASSERT_NE(shownVisualItem(QStringLiteral("diagnostics_external_player_text")), nullptr);
    for (const int letters : {100'000, 1'000'000}) {
        SCOPED_TRACE(letters);
        // The snapshot with the long name is built before the probe starts, so the cost of making
        // the string is not counted against the page.
        const PlaybackSnapshot playing = testing::snapshotOf(
            testing::liveChannel(QStringLiteral("long"), QString(letters, u'w')), PlaybackStatus::playing);
        testing::EventLoopProbe probe;
        rig.engine.publish(playing);
        ASSERT_TRUE(spinUntil([&] {
            return visualItem(QStringLiteral("diagnostics_external_player_text"))
                ->property("text")
                .toString()
                .startsWith(QStringLiteral("Playing now: \u2068www"));
        }));
        ASSERT_TRUE(waitForFrame());
        // Both lengths have the same limit, so work that grows with the length of the name would
        // show in the round with a million letters.
        EXPECT_LT(probe.busiestStretch(), 100ms);
        EXPECT_TRUE(visualItem(QStringLiteral("diagnostics_external_player_text"))->property("truncated").toBool());
        // Going back to the short name makes the next round start from a real change. Without it
        // the text would still begin with the long name of the round before, and the wait above
        // could end before the new snapshot arrives.
        rig.engine.publish(testing::snapshotOf(testing::liveChannel(QStringLiteral("short")), PlaybackStatus::playing));
        ASSERT_TRUE(waitForFrame());
    }
}

} // namespace
} // namespace nimbral
