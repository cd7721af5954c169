/*
 * Drives the picture-in-picture chrome with mouse events and checks which window callbacks they
 * reach. The fixture builds a view model whose actions append to one list of strings, and
 * loadChrome gives it a state and shows the QML chrome over it. A press thus travels from the item
 * through the view model into that list, which shows both what was called and in what order. The
 * language test compares item positions instead.
 */
#include "presentation/widgets/pip/pip_chrome_view_model.h"

#include "l10n/app_localizations_delegate.h"
#include "presentation/nimbral_qml_fixture.h"
#include "support/controller/playback_fixtures.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace nimbral {
namespace {

// The chrome at 480 x 270 over a recording set of window callbacks.
class PipChromeQmlTest : public testing::NimbralQmlFixture {
protected:
    void SetUp() override {
        NimbralQmlFixture::SetUp();
        // A skip in the base SetUp only returns from that function, so without this check the rest
        // would still run.
        if (IsSkipped()) return;
        // The name is captured by value because the callbacks run long after SetUp has returned.
        const auto record = [this](QString name) { return [this, name] { calls.append(name); }; };
        // The actions are matched by position. The fourth is left empty, so nothing is recorded
        // for it.
        vm.emplace(PipChromeActions{record("togglePlayPause"),
                                    record("retry"),
                                    record("toggleMute"),
                                    {},
                                    record("restore"),
                                    record("close"),
                                    record("drag"),
                                    [this](int edge) { calls.append(QStringLiteral("start %1").arg(edge)); },
                                    [this](int edge, double dx, double dy) {
                                        calls.append(QStringLiteral("move %1 %2,%3").arg(edge).arg(dx).arg(dy));
                                    },
                                    record("end"),
                                    [this](bool larger) { calls.append(larger ? "larger" : "smaller"); }});
    }

    QQuickItem *loadChrome(bool canShrink) {
        const PlaybackSnapshot live =
            testing::snapshotOf(testing::liveChannel(QStringLiteral("ch_1")), PlaybackStatus::playing);
        // The texts follow the language set at this moment, so a test must set the locale before
        // it calls loadChrome.
        const auto l10n = lookupAppLocalizations(QLocale(services().l10n().languageCode()));
        // Set before the QML loads, so that the bindings start from this state. Only the smaller
        // step varies; the larger one is always allowed.
        vm->setState(computePipChrome({live, canShrink, true}, *l10n));
        return load(R"(
import QtQuick
import Nimbral
Item {
    required property PipChromeViewModel chromeModel
    LayoutMirroring.enabled: L10n.isRtl
    LayoutMirroring.childrenInherit: true
    PipChrome { anchors.fill: parent; model: parent.chromeModel }
})",
                    QSize(480, 270), {{"chromeModel", QVariant::fromValue(&*vm)}});
    }

    // Repeated items are found through the item tree, which holds them; their object parent does not.
    QQuickItem *visual(const char *name, QQuickItem *from = nullptr) {
        // Without a starting item the search covers the whole window, depth first, and returns the
        // first match.
        if (!from) from = view().contentItem();
        if (from->objectName() == QLatin1String(name)) return from;
        for (QQuickItem *child : from->childItems())
            if (QQuickItem *found = visual(name, child)) return found;
        return nullptr;
    }

    // The centre in window coordinates. An item that is not found gives 0,0, so a press would land
    // in the window's corner.
    QPoint centreOf(const char *name) {
        QQuickItem *found = visual(name);
        return found ? found->mapToScene(QPointF(found->width() / 2, found->height() / 2)).toPoint() : QPoint();
    }

    // Each step is relative to the position before it, and the release comes where the last step
    // ended. The centre is read once, before the press, so the path does not shift if the item
    // moves.
    void dragFrom(const char *name, QList<QPoint> steps) {
        QPoint at = centreOf(name);
        QTest::mousePress(&view(), Qt::LeftButton, {}, at);
        for (const QPoint &step : steps)
            QTest::mouseMove(&view(), at += step);
        QTest::mouseRelease(&view(), Qt::LeftButton, {}, at);
    }

    // Declared before vm and so destroyed after it, which keeps the list alive as long as the
    // callbacks that append to it.
    QStringList calls;
    std::optional<PipChromeViewModel> vm;
};

TEST_F(PipChromeQmlTest, EachHandleReportsItsCodeFromPressThroughEveryMoveToRelease) {
    ASSERT_NE(loadChrome(true), nullptr);
    // Positions are read from the items below, so a frame must have passed to lay them out.
    ASSERT_TRUE(waitForFrame());
    QQuickItem *grip = visual("pip_corner_resize_grip");
    ASSERT_NE(grip, nullptr);
    EXPECT_EQ(grip->mapToScene(QPointF(9, 9)), QPointF(478, 268)) << "2 in from the bottom and right edges";

    QTest::mouseMove(&view(), centreOf("pip_resize_bottom_right_handle"));
    // The cursor may change only once events have been handled, so this waits instead of checking
    // at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view().cursor().shape() == Qt::SizeFDiagCursor; },
                                nimbral::testing::kPatientWaitMs))
        << view().cursor().shape();
    dragFrom("pip_resize_bottom_right_handle", {QPoint(6, 0), QPoint(0, 4), QPoint(-3, -2)});
    // A move carries the step since the last one and not the distance from the press: the third
    // reads -3,-2, although the pointer is then 3,2 from where it began.
    EXPECT_EQ(calls, (QStringList{"start 17", "move 17 6,0", "move 17 0,4", "move 17 -3,-2", "end"}));

    calls.clear();
    dragFrom("pip_resize_top_left_handle", {QPoint(-5, -5)});
    EXPECT_EQ(calls, (QStringList{"start 13", "move 13 -5,-5", "end"}));

    calls.clear();
    dragFrom("pip_resize_left_handle", {});
    EXPECT_EQ(calls, (QStringList{"start 10", "end"})) << "a press without movement still ends the resize";
}

TEST_F(PipChromeQmlTest, TheTopBarMovesTheWindowAndADisabledStepDoesNothing) {
    ASSERT_NE(loadChrome(false), nullptr);
    ASSERT_TRUE(waitForFrame());
    EXPECT_FALSE(item("pip_size_smaller_button")->isEnabled());
    QTest::mouseClick(&view(), Qt::LeftButton, {}, centreOf("pip_size_smaller_button"));
    QTest::mouseClick(&view(), Qt::LeftButton, {}, centreOf("pip_size_larger_button"));
    QTest::mouseClick(&view(), Qt::LeftButton, {}, centreOf("pip_return_to_app_button"));
    QTest::mouseClick(&view(), Qt::LeftButton, {}, centreOf("pip_close_button"));
    // The click on the disabled smaller button leaves no entry, so the list begins with "larger".
    EXPECT_EQ(calls, (QStringList{"larger", "restore", "close"}));

    calls.clear();
    dragFrom("pip_player_title", {QPoint(10, 0), QPoint(20, 0), QPoint(30, 0)});
    // Three steps, 60 pixels in all, give one "drag" and no "end": moving the window is handed
    // over once, while a resize is reported step by step.
    EXPECT_EQ(calls, QStringList{"drag"});
    EXPECT_FALSE(item("pip_play_pause_button")->isVisible()) << "a live channel has no play button";
}

TEST_F(PipChromeQmlTest, InArabicTheTopBarMirrorsAndTheControlBarStaysLeftToRight) {
    for (const QLocale::Language language : {QLocale::English, QLocale::Arabic}) {
        const bool rtl = language == QLocale::Arabic;
        SCOPED_TRACE(rtl ? "Arabic" : "English");
        services().l10n().setLocale(QLocale(language));
        ASSERT_NE(loadChrome(true), nullptr);
        ASSERT_TRUE(waitForFrame());
        // One comparison serves both languages: the badge must be to the right of the close button
        // in Arabic and must not be in English.
        EXPECT_EQ(centreOf("pip_live_badge").x() > centreOf("pip_close_button").x(), rtl);
        // These two checks are the same in both passes, so a control bar that followed the
        // mirroring set on the root item would fail in Arabic.
        EXPECT_LT(centreOf("pip_mute_button").x(), centreOf("pip_volume_slider").x());
        EXPECT_LT(centreOf("pip_volume_slider").x(), centreOf("pip_bottom_restore_button").x());
        // The border handles are the window's own edges in every language.
        EXPECT_EQ(visual("pip_resize_left_handle")->mapToScene(QPointF(0, 0)), QPointF(0, 15));
    }
}

} // namespace
} // namespace nimbral
