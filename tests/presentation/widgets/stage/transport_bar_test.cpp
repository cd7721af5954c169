/*
 * Puts the transport bar's QML in a real window, feeds it states made by computeTransportBar and
 * computeTransportBarPosition, and checks what ends up on screen or comes back through the model's
 * actions. The fixture owns the model and passes it to the page as a raw pointer; the page's
 * callbacks land in the fixture's counters. A test sets a state, loads the page, waits for a frame
 * and then measures items in scene coordinates, since geometry read before the frame could still
 * belong to the previous state.
 */
#include "presentation/widgets/stage/transport_bar_view_model.h"

#include "domain/models/epg_test_support.h"
#include "l10n/app_localizations_delegate.h"
#include "presentation/nimbral_qml_fixture.h"
#include "presentation/widgets/controls/glyph_item.h"
#include "support/controller/playback_fixtures.h"
#include "support/scoped_time_zone.h"

#include <QTest>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

using namespace std::chrono_literals;

// The model is a required property, so it has to be handed over with the load. Mirroring follows
// the app's locale and is inherited by the bar: the tests that expect left-to-right order in
// Arabic therefore run against a page that really asks its children to mirror.
const QByteArray kBarPage = R"(
import QtQuick
import Nimbral
Item {
    id: page
    required property TransportBarViewModel barModel
    LayoutMirroring.enabled: L10n.isRtl
    LayoutMirroring.childrenInherit: true
    TransportBar {
        width: parent.width
        anchors.bottom: parent.bottom
        model: page.barModel
    }
}
)";

class TransportBarTest : public testing::NimbralQmlFixture {
protected:
    void SetUp() override {
        NimbralQmlFixture::SetUp();
        TransportBarActions actions;
        actions.seek = [this](qint64 ms) { seeks.push_back(ms); };
        // A balance, not a tally: a start adds one and an end takes one away. It reads 1 while the
        // slider is held and 0 after release, and a start reported twice would show up as 2.
        actions.setDraggingSlider = [this](bool dragging) { dragging ? ++drags : --drags; };
        actions.togglePlayPause = [this] { ++toggles; };
        m_vm = std::make_unique<TransportBarViewModel>(actions);
    }
    void TearDown() override {
        // The page refers to the model by raw pointer, so the QML fixture's teardown runs first,
        // then the model goes, and the application fixture's teardown comes last.
        testing::QmlFixture::TearDown();
        m_vm.reset();
        NimbralQmlFixture::TearDown();
    }

    // Shows a 100 s film at its start. The state is computed for the window width less 24, so a
    // test that changes the window's size must call this again with the new width. The duration
    // goes in twice, in the snapshot and in the position, and the two have to agree.
    void showMovie(double width) {
        StageInputs in;
        in.snapshot = testing::snapshotOf(testing::liveChannel(QStringLiteral("m1")), PlaybackStatus::playing,
                                          {.isLiveStream = false, .duration = 100s});
        static const auto english = lookupAppLocalizations(QLocale(QLocale::English));
        m_vm->setState(computeTransportBar({in, false, width - 24, 1}, *english));
        StagePosition position;
        position.durationMs = 100'000;
        m_vm->setPosition(computeTransportBarPosition(position, std::nullopt, Instant()));
    }

    std::unique_ptr<TransportBarViewModel> m_vm;
    // Seek targets in milliseconds, in the order the bar asked for them.
    std::vector<qint64> seeks;
    int drags = 0;
    int toggles = 0;
};

TEST_F(TransportBarTest, ASeekDragSeeksOnEveryChangeAndHoldsTheControlsWhileItLasts) {
    showMovie(1280);
    ASSERT_TRUE(load(kBarPage, QSize(1280, 300), {{"barModel", QVariant::fromValue(m_vm.get())}}));
    waitForFrame();
    QQuickItem *slider = item(QStringLiteral("stage_seek_slider"));
    ASSERT_TRUE(slider && slider->isVisible() && slider->isEnabled());

    const QPointF origin = slider->mapToScene(QPointF(0, slider->height() / 2));
    // Leaves 8 px at either end of the slider outside the track, so a fraction maps to 8 +
    // fraction * track. On the 100 s film 0.1 then stands for 10 000 ms and 0.5 for 50 000 ms.
    const double track = slider->width() - 16;
    const auto at = [&](double fraction) { return (origin + QPointF(8 + fraction * track, 0)).toPoint(); };
    QTest::mousePress(&view(), Qt::LeftButton, Qt::NoModifier, at(0.1));
    EXPECT_EQ(drags, 1);
    QTest::mouseMove(&view(), at(0.3));
    QTest::mouseMove(&view(), at(0.5));
    // Moving must not announce the drag again: with two moves a repeated start would bring the
    // balance to 3.
    EXPECT_EQ(drags, 1);
    QTest::mouseRelease(&view(), Qt::LeftButton, Qt::NoModifier, at(0.5));
    EXPECT_EQ(drags, 0);

    ASSERT_GE(seeks.size(), 3u);
    // Mouse positions are rounded to whole pixels, which shifts the target a little: on a 1000 px
    // track one pixel is worth 100 ms. The 400 ms margin absorbs that.
    EXPECT_NEAR(static_cast<double>(seeks.front()), 10'000, 400);
    EXPECT_NEAR(static_cast<double>(seeks.back()), 50'000, 400);
    // Neighbours are compared because the release lands on the same point as the last move, and it
    // must not send the same target a second time.
    for (size_t i = 1; i < seeks.size(); ++i)
        EXPECT_NE(seeks[i], seeks[i - 1]) << "one call per change";
}

TEST_F(TransportBarTest, TheRowRunsLeftToRightInArabicAndWrapsWhenNarrow) {
    showMovie(1280);
    ASSERT_TRUE(load(kBarPage, QSize(1280, 300), {{"barModel", QVariant::fromValue(m_vm.get())}}));
    // The locale changes after the page is loaded, so the running bar has to cope with the switch,
    // not just a bar built in Arabic.
    services().l10n().setLocale(QLocale(QLocale::Arabic));
    waitForFrame();
    QQuickItem *play = item(QStringLiteral("stage_play_pause_button"));
    QQuickItem *fullscreen = item(QStringLiteral("stage_fullscreen_button"));
    ASSERT_TRUE(play && fullscreen);
    // An empty point maps each item's own left edge into the scene, which makes buttons with
    // different parents comparable. Had the row been mirrored, play would be the one further
    // right.
    EXPECT_LT(play->mapToScene({}).x(), fullscreen->mapToScene({}).x());
    QQuickItem *right = item(QStringLiteral("stage_controls_right_group"));
    EXPECT_EQ(right->y(), 0);

    // Narrowing takes both steps: the state is recomputed for 340 - 24 = 316, and the window
    // itself shrinks so that the row has to wrap.
    showMovie(340);
    view().resize(340, 300);
    waitForFrame();
    EXPECT_GT(right->y(), 0) << "the right group wraps onto a line of its own";
    EXPECT_FALSE(item(QStringLiteral("stage_volume_slider"))->isVisible());
    EXPECT_LE(fullscreen->mapToScene(QPointF(fullscreen->width(), 0)).x(), 340);

    // Clicking after the wrap shows that the play button still receives the mouse where it is now
    // drawn.
    QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier,
                      play->mapToScene(QPointF(play->width() / 2, play->height() / 2)).toPoint());
    EXPECT_EQ(toggles, 1);
}

// The strip reads in the UI's direction: in Arabic NOW sits at the start (right) edge, then NEXT, then the guide
// link with its icon before its label; its progress bar and the control row below keep their left-to-right
// order in every language.
TEST_F(TransportBarTest, TheLiveStripMirrorsInArabicWhileTheControlRowStaysLeftToRight) {
    // Pins local time to UTC, so the programme times in the strip do not depend on the machine's
    // zone.
    testing::ScopedTimeZone zone("UTC0");
    const auto stateIn = [](QLocale::Language language) {
        StageInputs in;
        in.snapshot = testing::snapshotOf(testing::liveChannel(QStringLiteral("c1"), QStringLiteral("News")),
                                          PlaybackStatus::playing, {.isLiveStream = true});
        in.hasOpenGuide = true;
        in.nowProgram = epg_test::programme(QStringLiteral("p1"), epg_test::utc(2026, 1, 5, 2, 30),
                                            epg_test::utc(2026, 1, 5, 3), QStringLiteral("Morning News"));
        in.nextProgram = epg_test::programme(QStringLiteral("p2"), epg_test::utc(2026, 1, 5, 3),
                                             epg_test::utc(2026, 1, 5, 4), QStringLiteral("Weather"));
        return computeTransportBar({in, true, 1280 - 24, 1}, *lookupAppLocalizations(QLocale(language)));
    };
    m_vm->setState(stateIn(QLocale::English));
    StagePosition position;
    m_vm->setPosition(computeTransportBarPosition(position, std::nullopt, Instant()));
    ASSERT_TRUE(load(kBarPage, QSize(1280, 300), {{"barModel", QVariant::fromValue(m_vm.get())}}));

    // English comes round again after Arabic to show that the mirroring is also undone, not just
    // applied.
    for (const QLocale::Language language : {QLocale::English, QLocale::Arabic, QLocale::English}) {
        SCOPED_TRACE(QLocale::languageToString(language).toStdString());
        const bool rtl = language == QLocale::Arabic;
        // Both calls are needed: the locale turns the page's direction, while the state carries
        // texts already looked up in that language.
        services().l10n().setLocale(QLocale(language));
        m_vm->setState(stateIn(language));
        ASSERT_TRUE(waitForFrame());
        // Returns an item's rectangle in the scene. ASSERT macros cannot be used in a lambda that
        // returns a value, so a missing or hidden item is recorded as a failure and yields an
        // empty rectangle.
        const auto sceneRect = [this](const char *name) {
            QQuickItem *found = item(QString::fromLatin1(name));
            if (!found || !found->isVisible()) {
                ADD_FAILURE() << name << " is not shown";
                return QRectF();
            }
            return found->mapRectToScene(QRectF(0, 0, found->width(), found->height()));
        };
        const QRectF strip = sceneRect("stage_live_epg_strip");
        const QRectF link = sceneRect("stage_now_next_open_guide_button");
        // In reading order, from the start edge.
        const QRectF reading[] = {sceneRect("stage_live_now_tag"), sceneRect("stage_live_now_text"),
                                  sceneRect("stage_live_next_tag"), sceneRect("stage_live_next_text"), link};
        for (size_t i = 1; i < std::size(reading); ++i) {
            SCOPED_TRACE(i);
            // One comparison serves both directions: in Arabic each centre must lie left of the
            // one before it, in English it must not.
            EXPECT_EQ(reading[i].center().x() < reading[i - 1].center().x(), rtl);
            EXPECT_FALSE(reading[i].intersects(reading[i - 1]));
        }
        const double fromStartEdge = rtl ? strip.right() - reading[0].right() : reading[0].left() - strip.left();
        EXPECT_LT(fromStartEdge, 16) << "NOW opens the strip";
        const double fromEndEdge = rtl ? link.left() - strip.left() : strip.right() - link.right();
        // Needed beside the distance check: a link sticking out past the edge would have a
        // negative distance, which also counts as less than 16.
        EXPECT_TRUE(strip.contains(link));
        EXPECT_LT(fromEndEdge, 16) << "the guide link closes it";

        const QList<GlyphItem *> icons =
            item(QStringLiteral("stage_now_next_open_guide_button"))->findChildren<GlyphItem *>();
        // Guards the front() call below and makes sure the icon measured is the link's single one.
        ASSERT_EQ(icons.size(), 1);
        const QRectF icon = icons.front()->mapRectToScene(QRectF(0, 0, icons.front()->width(), 1));
        EXPECT_EQ(icon.center().x() > link.center().x(), rtl) << "the icon leads the label";

        const QRectF track = sceneRect("stage_live_progress");
        const QRectF fill = sceneRect("stage_live_progress_fill");
        // No rtl in this check or the two after it: the same order is demanded in every round of
        // the loop.
        EXPECT_NEAR(fill.left(), track.left(), 0.5) << "the progress fills from the left";
        EXPECT_LT(sceneRect("stage_previous_channel_button").center().x(),
                  sceneRect("stage_fullscreen_button").center().x());
        EXPECT_LT(sceneRect("stage_controls_left_group").left(), strip.left() + 16) << "the row starts at the left";
    }
}

// The NOW strip as drawn: a programme title that opens a right-to-left override draws its own letters reversed
// and nothing else, so the strip looks exactly as it does for a title written reversed in the first place.
TEST_F(TransportBarTest, AnOverrideInTheProgrammeTitleLeavesTheStripsTimesInTheirOrderOnScreen) {
    testing::ScopedTimeZone zone("UTC0");
    const auto stateFor = [](const QString &title, const AppLocalizations &l10n) {
        StageInputs in;
        in.snapshot = testing::snapshotOf(testing::liveChannel(QStringLiteral("c1"), QStringLiteral("News")),
                                          PlaybackStatus::playing, {.isLiveStream = true});
        in.nowProgram = epg_test::programme(QStringLiteral("p"), epg_test::utc(2026, 1, 5, 2, 30),
                                            epg_test::utc(2026, 1, 5, 3), title);
        return computeTransportBar({in, true, 1280 - 24, 1}, l10n);
    };
    m_vm->setState(stateFor(QStringLiteral("News"), *lookupAppLocalizations(QLocale(QLocale::English))));
    ASSERT_TRUE(load(kBarPage, QSize(1280, 300), {{"barModel", QVariant::fromValue(m_vm.get())}}));
    for (const QLocale::Language language : {QLocale::English, QLocale::Arabic}) {
        SCOPED_TRACE(QLocale::languageToString(language).toStdString());
        services().l10n().setLocale(QLocale(language));
        const auto l10n = lookupAppLocalizations(QLocale(language));
        // Draws the strip with the given title and cuts the NOW text out of the window's picture,
        // rounded outwards to whole pixels. A null image means that no frame came or the text was
        // not shown.
        const auto drawnWith = [&](const QString &title) {
            m_vm->setState(stateFor(title, *l10n));
            if (!waitForFrame()) return QImage();
            QQuickItem *now = item(QStringLiteral("stage_live_now_text"));
            if (!now || !now->isVisible()) return QImage();
            const QRectF area = now->mapRectToScene(QRectF(0, 0, now->width(), now->height()));
            return view().grabWindow().copy(area.toAlignedRect());
        };
        const QImage reversedByItsWriter = drawnWith(QStringLiteral("idib"));
        // Without this, two failed draws would compare equal as null images.
        ASSERT_FALSE(reversedByItsWriter.isNull());
        // The control for the next line: if different titles gave the same picture, the equality
        // there would prove nothing.
        EXPECT_NE(drawnWith(QStringLiteral("bidi")), reversedByItsWriter) << "the title's letters are drawn";
        // U+202E forces what follows to run right to left, so "bidi" is drawn as "idib". If it
        // reached past the title, the times around it would be reordered and the pictures would
        // differ.
        EXPECT_EQ(drawnWith(QStringLiteral("\u202Ebidi")), reversedByItsWriter);
    }
}

} // namespace
} // namespace nimbral
